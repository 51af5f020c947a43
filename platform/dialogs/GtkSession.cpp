#include "platform/dialogs/GtkSession.h"

#include <gtk/gtk.h>

namespace Platform {

bool openGtkSession() {
  static const bool s_Open = [] {
    // Quiltmap keeps no settings between runs, and needs no session or a11y bus.
    g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
    g_setenv("NO_AT_BRIDGE", "1", TRUE);
    return gtk_init_check(nullptr, nullptr) != FALSE;
  }();
  return s_Open;
}

void flushGtkEvents() {
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace Platform
