#pragma once
// What the extension loader asks of the platform: the extension strings, the address of
// an entry point and the error box. The process-wide driver starts as the GLX one; tests
// put fakes in its place.

#include "zeph/EntryPoints.h"

namespace zeph {

struct zephDriver {
  // The GL extension string of the current context (glGetString(GL_EXTENSIONS)); null
  // when no context is current. The text stays valid while the context lives.
  const char* (*glExtensions)();
  // The WGL extension string. The pointer itself is null on a platform without WGL
  // (the GLX driver); when set, it may return null for "no WGL extension string".
  const char* (*wglExtensions)();
  // The address of entry point `name` (not null), or null when the driver has none.
  zephProc (*procAddress)(const char* name);
  // Shows `text` in a modal error box titled `title` (both not null); returns once the
  // user has closed it.
  void (*showErrorBox)(const char* title, const char* text);
};

// The GLX driver: glGetString(GL_EXTENSIONS), no WGL, glXGetProcAddressARB and the
// platform's message box with the error icon. glXGetProcAddressARB returns an address
// for any name beginning with "gl" on Mesa, so presence is decided by the extension
// string, never by the address alone.
zephDriver glxDriver();

// The driver every plugin and zephInit use. Main thread only.
zephDriver& driver();

// True when `extension` (not null) is one of the blank-separated names of `extensions`
// (may be null: false). A whole name must match: "GL_ARB_draw_buffers" is not found in
// "GL_ARB_draw_buffers_blend", nor "GL_NV_float_buffer" in "WGL_NV_float_buffer".
bool containsExtension(const char* extensions, const char* extension);

}  // namespace zeph
