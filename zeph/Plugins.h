#pragma once
// The eighteen extension plugins and the declarations of a use. A compile unit that uses
// an extension declares it once at namespace scope:
//   ZEPH_LOAD(GL_ARB_draw_buffers)    // optional: "[FAIL]" in the report when absent
//   ZEPH_REQUIRE(GL_EXT_texture3D)    // required: zephInit ends the program when absent
// The declaration registers a plugin during static initialisation; zephInit loads them.

#include "zeph/Plugin.h"

namespace zeph {

// zephPlugin_<extension>: registers itself under the extension string in `registry`
// (the process-wide one for declarations), which must outlive the plugin.
#define ZEPH_DECLARE_PLUGIN(extension)                                                \
  class zephPlugin_##extension : public zephPlugin {                                  \
   public:                                                                            \
    explicit zephPlugin_##extension(bool required,                                    \
                                    zephRegistry& registry = zephRegistry::global()); \
    bool load() override;                                                             \
  };

// Entry-point extensions: the extension string decides, each entry point is fetched.
ZEPH_DECLARE_PLUGIN(GL_ARB_draw_buffers)
ZEPH_DECLARE_PLUGIN(GL_ARB_multitexture)
ZEPH_DECLARE_PLUGIN(GL_ARB_occlusion_query)
ZEPH_DECLARE_PLUGIN(GL_ARB_shader_objects)
ZEPH_DECLARE_PLUGIN(GL_ARB_vertex_buffer_object)
ZEPH_DECLARE_PLUGIN(GL_ARB_vertex_program)
ZEPH_DECLARE_PLUGIN(GL_ARB_vertex_shader)
ZEPH_DECLARE_PLUGIN(GL_EXT_framebuffer_object)
ZEPH_DECLARE_PLUGIN(GL_EXT_texture3D)
// Extensions without entry points, found in the GL extension string.
ZEPH_DECLARE_PLUGIN(GL_ARB_fragment_shader)
ZEPH_DECLARE_PLUGIN(GL_ARB_texture_float)
ZEPH_DECLARE_PLUGIN(GL_ARB_half_float_pixel)
ZEPH_DECLARE_PLUGIN(GL_ATI_texture_float)
ZEPH_DECLARE_PLUGIN(GL_NV_float_buffer)
ZEPH_DECLARE_PLUGIN(GL_NV_texture_shader2)
// Found in the WGL extension string.
ZEPH_DECLARE_PLUGIN(WGL_NV_float_buffer)
// WGL entry-point extensions: never usable on a platform without WGL.
ZEPH_DECLARE_PLUGIN(WGL_ARB_pbuffer)
ZEPH_DECLARE_PLUGIN(WGL_ARB_pixel_format)

#undef ZEPH_DECLARE_PLUGIN

}  // namespace zeph

// The extension name is only pasted, never expanded: GL/glext.h defines it as a macro.
#define ZEPH_LOAD(extension) static ::zeph::zephPlugin_##extension s_zephLoad_##extension(false);
#define ZEPH_REQUIRE(extension) \
  static ::zeph::zephPlugin_##extension s_zephRequire_##extension(true);
