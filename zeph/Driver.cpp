/*
 * Supplies the extension loader with a table of GLX functions and finds whole names in extension
 * strings. driver() hands out a reference to the one table, so assigning to it changes what later
 * callers get.
 */
#include "zeph/Driver.h"

#include <GL/glx.h>

#include <cstring>

#include "platform/dialogs/MessageBox.h"

namespace zeph {

namespace {

const char* glxExtensions() { return reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)); }

zephProc glxProcAddress(const char* name) {
  return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name));
}

void platformErrorBox(const char* title, const char* text) {
  Platform::showMessageBox(title, text, Platform::MessageIcon::Error);
}

}  // namespace

zephDriver glxDriver() {
  return zephDriver{&glxExtensions, nullptr, &glxProcAddress, &platformErrorBox};
}

zephDriver& driver() {
  static zephDriver s_Driver = glxDriver();
  return s_Driver;
}

bool containsExtension(const char* extensions, const char* extension) {
  const size_t length = std::strlen(extension);
  if (extensions == nullptr || length == 0) return false;
  // A hit inside a longer name does not end the search. In "GL_ARB_draw_buffers_blend
  // GL_ARB_draw_buffers" the first hit for "GL_ARB_draw_buffers" is followed by '_', and the
  // second one matches.
  for (const char* at = std::strstr(extensions, extension); at != nullptr;
       at = std::strstr(at + 1, extension)) {
    // The test for the start of the string comes first, so at[-1] is never read in front of it.
    const bool startsName = at == extensions || at[-1] == ' ';
    const bool endsName = at[length] == ' ' || at[length] == '\0';
    if (startsName && endsName) return true;
  }
  return false;
}

}  // namespace zeph
