#include "zeph/ZephInit.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "zeph/Driver.h"
#include "zeph/Plugins.h"

// The extensions of the system. Declared here, beside the loader's start, so that every
// program that initialises the loader reports the same eighteen plugins; the modules
// that call entry points declare their own uses as well.
ZEPH_LOAD(GL_ARB_draw_buffers)
ZEPH_LOAD(GL_ARB_fragment_shader)
ZEPH_LOAD(GL_ARB_half_float_pixel)
ZEPH_LOAD(GL_ARB_multitexture)
ZEPH_LOAD(GL_ARB_occlusion_query)
ZEPH_LOAD(GL_ARB_shader_objects)
ZEPH_LOAD(GL_ARB_texture_float)
ZEPH_LOAD(GL_ARB_vertex_buffer_object)
ZEPH_LOAD(GL_ARB_vertex_program)
ZEPH_LOAD(GL_ARB_vertex_shader)
ZEPH_LOAD(GL_ATI_texture_float)
ZEPH_LOAD(GL_EXT_framebuffer_object)
ZEPH_REQUIRE(GL_EXT_texture3D)
ZEPH_LOAD(GL_NV_float_buffer)
ZEPH_LOAD(GL_NV_texture_shader2)
ZEPH_LOAD(WGL_ARB_pbuffer)
ZEPH_LOAD(WGL_ARB_pixel_format)
ZEPH_LOAD(WGL_NV_float_buffer)

namespace {

const char kSeparator[] = "-=-=-=-=-=-=-=-=-=-=-=-=-\n";

}  // namespace

void zephInit() { zephInit(zeph::zephRegistry::global()); }

void zephInit(zeph::zephRegistry& registry) {
  std::fprintf(stderr, "\n%s      zeph v1.80\n%s", kSeparator, kSeparator);

  if (zeph::driver().glExtensions() == nullptr) {
    std::fputs("OpenGL should be initialized before calling zephInit() !\n", stderr);
    std::exit(-1);
  }

  // The report collects the status lines for the message box.
  std::string report;
  if (registry.plugins().empty()) {
    const char kNone[] =
        "-> No Plugin loaded: you have to use ZEPH_LOAD or ZEPH_REQUIRE before using "
        "extensions.\n";
    std::fputs(kNone, stderr);
    report += kNone;
  } else {
    std::fputs("-> initializing extensions\n", stderr);
    bool allRequiredLoaded = true;
    for (const auto& entry : registry.plugins()) {
      zeph::zephPlugin& plugin = *entry.second;
      const bool ok = plugin.loadOnce();
      std::string line = std::string(ok ? "[ OK ]" : "[FAIL]") + " " + plugin.name();
      if (plugin.required()) {
        line += " (required)";
        allRequiredLoaded = allRequiredLoaded && ok;
      }
      line += "\n";
      std::fputs(line.c_str(), stderr);
      report += line;
    }
    if (!allRequiredLoaded) {
      std::fputs("Failed to load at least one required extension !\n", stderr);
      zeph::driver().showErrorBox("Sorry, Zeph cannot find required extensions", report.c_str());
      std::exit(-1);
    }
  }

  std::fprintf(stderr, "%s\n\n", kSeparator);
}
