#pragma once
// An OpenGL context without any window or display server: Mesa's surfaceless EGL
// platform, for runs that only compute and write files (an export on a build server).

namespace Vantor {
namespace SimpleUI {

// Makes a desktop OpenGL (compatibility profile) context current on the surfaceless
// EGL platform, loads the extensions (zephInit) and enables the depth test, as init
// does for the window. Drawing goes to render targets only (there is no default
// framebuffer). Throws Vantor::Errors::Fatal "[HeadlessContext] <step> failed (EGL
// error 0x<code>)" when EGL refuses a step.
void initHeadless();

}  // namespace SimpleUI
}  // namespace Vantor
