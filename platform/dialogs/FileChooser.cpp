/*
 * Runs one GTK dialog to its end and copies the chosen name out before the widget is destroyed;
 * without a display no widget is made, and the caller gets the same empty string as after a
 * cancel.
 */
#include "platform/dialogs/FileChooser.h"

#include <gtk/gtk.h>

#include "platform/dialogs/GtkSession.h"

namespace Platform {

std::string chooseFileToOpen(const char* title, const std::vector<std::string>& extensions) {
  if (!openGtkSession()) return "";
  GtkWidget* dialog =
      gtk_file_chooser_dialog_new(title, nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                  GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  if (!extensions.empty()) {
    GtkFileFilter* filter = gtk_file_filter_new();
    for (const std::string& e : extensions) {
      // Both cases of the extension.
      gtk_file_filter_add_pattern(filter, ("*" + e).c_str());
      // ".mesh" gives the patterns "*.mesh" and "*.MESH"; a name ending in ".Mesh" matches
      // neither.
      std::string upper = e;
      for (char& c : upper) c = char(g_ascii_toupper(c));
      gtk_file_filter_add_pattern(filter, ("*" + upper).c_str());
    }
    gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(dialog), filter);
  }
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  std::string path;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    // GTK returns a string the caller must free, or null when the choice has no local path; the
    // result then stays "".
    char* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (chosen != nullptr) path = chosen;
    g_free(chosen);
  }
  gtk_widget_destroy(dialog);
  flushGtkEvents();
  return path;
}

}  // namespace Platform
