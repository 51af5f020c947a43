/*
 * Rings the display's bell through GTK's default display, temporarily overriding pitch and length
 * on X11 and using the plain GDK beep on other backends.
 */
#include "platform/dialogs/Beep.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include "platform/dialogs/GtkSession.h"

namespace Platform {

void beep(int frequencyHz, int durationMs) {
  if (!openGtkSession()) return;
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return;
  if (!GDK_IS_X11_DISPLAY(display)) {
    gdk_display_beep(display);
    return;
  }
  // The bell with the requested pitch and length, then the user's own settings again.
  Display* x = gdk_x11_display_get_xdisplay(display);
  XKeyboardState saved;
  XGetKeyboardControl(x, &saved);
  // Only the fields named in the mask are read, so the rest stay unset.
  XKeyboardControl control;
  control.bell_pitch = frequencyHz;
  control.bell_duration = durationMs;
  XChangeKeyboardControl(x, KBBellPitch | KBBellDuration, &control);
  // Zero percent means the user's base volume, not silence.
  XBell(x, 0);
  control.bell_pitch = int(saved.bell_pitch);
  control.bell_duration = int(saved.bell_duration);
  XChangeKeyboardControl(x, KBBellPitch | KBBellDuration, &control);
  // Xlib buffers requests; this sends them without waiting for the server.
  XFlush(x);
}

}  // namespace Platform
