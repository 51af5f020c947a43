/*
 * Labels the current GLX window with its process id and host name through Xlib window properties.
 */
#include "vantor/SimpleUI/WindowProcess.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

namespace Vantor {
namespace SimpleUI {

void markCurrentWindowWithProcess() {
  Display* display = glXGetCurrentDisplay();
  const GLXDrawable window = glXGetCurrentDrawable();
  if (display == nullptr || window == 0) return;

  // Xlib takes the data of a format 32 property as an array of C longs, even where a long has 64
  // bits, so the id must be held in a long.
  const unsigned long pid = static_cast<unsigned long>(getpid());
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);

  // The window system asks for the host beside the process id.
  char host[256] = "";
  // One byte less than the buffer is offered, so the last zero stays and ends even a name that was
  // cut off.
  if (gethostname(host, sizeof host - 1) == 0) {
    char* names[] = {host};
    XTextProperty machine;
    if (XStringListToTextProperty(names, 1, &machine) != 0) {
      XSetWMClientMachine(display, window, &machine);
      XFree(machine.value);
    }
  }
  XFlush(display);
}

}  // namespace SimpleUI
}  // namespace Vantor
