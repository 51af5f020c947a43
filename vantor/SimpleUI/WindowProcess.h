#pragma once
// The process that owns the shell's window, made known to the window system, so that
// tools find the window by the process id rather than by its title.

namespace Vantor {
namespace SimpleUI {

// Sets _NET_WM_PID (this process's id) and WM_CLIENT_MACHINE (this host's name) on the
// X window whose GL context is current, as GLUT leaves it right after creating a
// window. Does nothing when no context is current. Never throws.
void markCurrentWindowWithProcess();

}  // namespace SimpleUI
}  // namespace Vantor
