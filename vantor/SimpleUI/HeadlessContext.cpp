/*
 * Brings up a current OpenGL context through EGL on a machine without a screen. Display, API,
 * config, context and make-current form a chain in which the later steps build on the earlier
 * ones, and the first that fails ends in refused(). Loading the extensions and setting GL state
 * come last, since both need the context to be current.
 */
#include "vantor/SimpleUI/HeadlessContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include "vantor/Errors/Errors.h"
#include "zeph/ZephInit.h"

namespace Vantor {
namespace SimpleUI {

namespace {

[[noreturn]] void refused(const char* step) {
  // eglGetError() reports on the latest EGL call of this thread, so refused() has to follow the
  // failing call directly, with no other EGL call between them.
  Errors::fatal("[HeadlessContext] %s failed (EGL error 0x%04x)", step, unsigned(eglGetError()));
}

}  // namespace

void initHeadless() {
  const auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  // This entry point belongs to an EGL extension, so its address is asked for at run time and may
  // be null.
  if (getPlatformDisplay == nullptr) refused("eglGetPlatformDisplayEXT");
  const EGLDisplay display =
      getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) refused("the surfaceless display");
  EGLint major = 0, minor = 0;
  if (eglInitialize(display, &major, &minor) != EGL_TRUE) refused("eglInitialize");
  // eglCreateContext makes a context for the API bound at that moment, and EGL's default is OpenGL
  // ES, so desktop OpenGL must be bound before it.
  if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) refused("eglBindAPI");

  // The surfaceless platform offers pbuffer configs (EGL's default asks for windows).
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                     EGL_PBUFFER_BIT,
                                     EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_BIT,
                                     EGL_RED_SIZE,
                                     8,
                                     EGL_GREEN_SIZE,
                                     8,
                                     EGL_BLUE_SIZE,
                                     8,
                                     EGL_DEPTH_SIZE,
                                     24,
                                     EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  // eglChooseConfig also returns EGL_TRUE when no config matches, which is why the count is tested
  // too.
  if (eglChooseConfig(display, configAttributes, &config, 1, &configs) != EGL_TRUE || configs < 1) {
    refused("eglChooseConfig");
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                      EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
  const EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) refused("eglCreateContext");
  if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) != EGL_TRUE) {
    refused("eglMakeCurrent");
  }
  zephInit();
  glEnable(GL_DEPTH_TEST);
}

}  // namespace SimpleUI
}  // namespace Vantor
