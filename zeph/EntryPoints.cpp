/*
 * Defines the pointer, stub and setter of each listed entry point and gathers names and setters
 * into one constant table per extension. All initial values are constant expressions, so the
 * pointers already stand at their stubs before any dynamic initialiser runs. Each extension list
 * is expanded twice, first for the definitions and then for the table rows that refer to them.
 */
#include "zeph/EntryPoints.h"

#include <cstdio>
#include <cstdlib>

namespace zeph {

void entryPointMissing(const char* extension, const char* entryPoint) {
  std::fprintf(stderr, "FATAL: Extension %s was not loaded or is not fully available.\n",
               extension);
  std::fprintf(stderr, "=> cannot use %s.\n", entryPoint);
  // Runs atexit handlers and static destructors but does not unwind the caller's stack. A POSIX
  // parent sees status 255, the low eight bits of -1.
  std::exit(-1);
}

}  // namespace zeph

namespace {

struct EntryName {
  const char* extension;
  const char* entryPoint;
};

// The stub of an entry point has the entry point's own signature, so a call through a
// pointer that was never loaded is a well-defined call that ends the process.
template <class Function>
struct Stub;

template <class Result, class... Args>
struct Stub<Result (*)(Args...)> {
  // A string literal cannot be a template argument, so the names come as a reference to a static
  // object. This gives each entry point its own stub even where signatures are equal.
  template <const EntryName& kName>
  static Result call(Args...) {
    // No return statement is needed, even for a non-void Result, because this call never returns.
    zeph::entryPointMissing(kName.extension, kName.entryPoint);
  }
};

}  // namespace

// For each entry point: its names, its pointer (starting at the stub) and its setter.
#define ZEPH_DEFINE_ENTRY_POINT(extension, name, type)                                          \
  namespace {                                                                                   \
  constexpr EntryName kName_##name{#extension, #name};                                          \
  void set_##name(zeph::zephProc address) {                                                     \
    zeph_##name =                                                                               \
        address != nullptr ? reinterpret_cast<type>(address) : &Stub<type>::call<kName_##name>; \
  }                                                                                             \
  }                                                                                             \
  type zeph_##name = &Stub<type>::call<kName_##name>;

#define ZEPH_TABLE_ROW(extension, name, type) {#name, &set_##name},

// The definitions must precede the table, whose rows take the setters' addresses. GL_EXT_texture3D
// has two rows, so its count is 2.
#define ZEPH_DEFINE_EXTENSION(extension)                             \
  ZEPH_ENTRY_POINTS_##extension(ZEPH_DEFINE_ENTRY_POINT) namespace { \
    const zeph::zephEntryPoint kTable_##extension[] = {              \
        ZEPH_ENTRY_POINTS_##extension(ZEPH_TABLE_ROW)};              \
  }                                                                  \
  const zeph::zephEntryPointList zeph::kEntryPoints_##extension = {  \
      kTable_##extension,                                            \
      static_cast<int>(sizeof(kTable_##extension) / sizeof(kTable_##extension[0]))};

ZEPH_DEFINE_EXTENSION(GL_ARB_draw_buffers)
ZEPH_DEFINE_EXTENSION(GL_ARB_multitexture)
ZEPH_DEFINE_EXTENSION(GL_ARB_occlusion_query)
ZEPH_DEFINE_EXTENSION(GL_ARB_shader_objects)
ZEPH_DEFINE_EXTENSION(GL_ARB_vertex_buffer_object)
ZEPH_DEFINE_EXTENSION(GL_ARB_vertex_program)
ZEPH_DEFINE_EXTENSION(GL_ARB_vertex_shader)
ZEPH_DEFINE_EXTENSION(GL_EXT_framebuffer_object)
ZEPH_DEFINE_EXTENSION(GL_EXT_texture3D)
