#include "platform/dialogs/MessageBox.h"

#include <gtk/gtk.h>

#include <cstdio>

#include "platform/dialogs/GtkSession.h"

namespace Platform {

void showMessageBox(const char* title, const char* text, MessageIcon icon) {
  if (!openGtkSession()) {
    // No display: keep the message on the console instead of losing it.
    std::fprintf(stderr, "%s\n%s\n", title, text);
    return;
  }
  GtkWidget* dialog = gtk_message_dialog_new(
      nullptr, GTK_DIALOG_MODAL, icon == MessageIcon::Error ? GTK_MESSAGE_ERROR : GTK_MESSAGE_INFO,
      GTK_BUTTONS_OK, "%s", text);
  gtk_window_set_title(GTK_WINDOW(dialog), title);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  flushGtkEvents();
}

}  // namespace Platform
