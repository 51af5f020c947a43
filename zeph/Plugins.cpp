#include "zeph/Plugins.h"

#include <cstdio>

#include "zeph/Driver.h"

namespace zeph {

namespace {

void resetToStubs(const zephEntryPointList& list) {
  for (int i = 0; i < list.count; ++i) list.entries[i].set(nullptr);
}

// Entry-point form. Returns false at once when an entry point is missing and the
// extension string does not name the extension; an advertised extension with a missing
// entry point warns and still loads, that entry point staying a stub.
bool loadEntryPoints(const char* extension, const zephEntryPointList& list, bool& unadvertised) {
  unadvertised = !containsExtension(driver().glExtensions(), extension);
  for (int i = 0; i < list.count; ++i) {
    const zephEntryPoint& entry = list.entries[i];
    const zephProc address = driver().procAddress(entry.name);
    entry.set(address);
    if (address != nullptr) continue;
    if (unadvertised) {
      resetToStubs(list);
      return false;
    }
    std::fprintf(stderr, "       WARNING - %s - %s not in this driver !\n", extension, entry.name);
  }
  // The plugin fails as unadvertised; addresses the driver hands out for names it does
  // not advertise are not trusted, so its calls must reach the stubs.
  if (unadvertised) resetToStubs(list);
  return true;
}

}  // namespace

// Macros pass the extension on only pasted or quoted: GL/glext.h defines the GL names.
#define ZEPH_PLUGIN_CONSTRUCTOR_OF(Class, name)                                \
  Class::Class(bool required, zephRegistry& registry) : zephPlugin(required) { \
    registerAs(name, registry);                                                \
  }
#define ZEPH_PLUGIN_CONSTRUCTOR(extension) \
  ZEPH_PLUGIN_CONSTRUCTOR_OF(zephPlugin_##extension, #extension)

#define ZEPH_ENTRY_POINT_PLUGIN(extension)                                                   \
  ZEPH_PLUGIN_CONSTRUCTOR_OF(zephPlugin_##extension, #extension)                             \
  bool zephPlugin_##extension::load() {                                                      \
    bool unadvertised = false;                                                               \
    const bool result = loadEntryPoints(#extension, kEntryPoints_##extension, unadvertised); \
    setUnadvertised(unadvertised);                                                           \
    return result;                                                                           \
  }

#define ZEPH_GL_STRING_PLUGIN(extension)                           \
  ZEPH_PLUGIN_CONSTRUCTOR_OF(zephPlugin_##extension, #extension)   \
  bool zephPlugin_##extension::load() {                            \
    return containsExtension(driver().glExtensions(), #extension); \
  }

ZEPH_ENTRY_POINT_PLUGIN(GL_ARB_draw_buffers)
ZEPH_ENTRY_POINT_PLUGIN(GL_ARB_multitexture)
ZEPH_ENTRY_POINT_PLUGIN(GL_ARB_occlusion_query)
ZEPH_ENTRY_POINT_PLUGIN(GL_ARB_shader_objects)
ZEPH_ENTRY_POINT_PLUGIN(GL_ARB_vertex_buffer_object)
ZEPH_ENTRY_POINT_PLUGIN(GL_ARB_vertex_program)
ZEPH_ENTRY_POINT_PLUGIN(GL_ARB_vertex_shader)
ZEPH_ENTRY_POINT_PLUGIN(GL_EXT_framebuffer_object)
ZEPH_ENTRY_POINT_PLUGIN(GL_EXT_texture3D)

ZEPH_GL_STRING_PLUGIN(GL_ARB_fragment_shader)
ZEPH_GL_STRING_PLUGIN(GL_ARB_texture_float)
ZEPH_GL_STRING_PLUGIN(GL_ARB_half_float_pixel)
ZEPH_GL_STRING_PLUGIN(GL_ATI_texture_float)
ZEPH_GL_STRING_PLUGIN(GL_NV_float_buffer)
ZEPH_GL_STRING_PLUGIN(GL_NV_texture_shader2)

ZEPH_PLUGIN_CONSTRUCTOR(WGL_NV_float_buffer)
bool zephPlugin_WGL_NV_float_buffer::load() {
  if (driver().wglExtensions == nullptr) return false;
  return containsExtension(driver().wglExtensions(), "WGL_NV_float_buffer");
}

// Their entry points exist only in WGL, which this platform lacks; nothing calls them,
// so they have no pointers here.
ZEPH_PLUGIN_CONSTRUCTOR(WGL_ARB_pbuffer)
bool zephPlugin_WGL_ARB_pbuffer::load() { return false; }

ZEPH_PLUGIN_CONSTRUCTOR(WGL_ARB_pixel_format)
bool zephPlugin_WGL_ARB_pixel_format::load() { return false; }

}  // namespace zeph
