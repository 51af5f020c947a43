#include "platform/dialogs/QuestionBox.h"

#include <gtk/gtk.h>

#include <cstdio>

#include "platform/dialogs/GtkSession.h"

namespace Platform {

bool askQuestion(const char* title, const char* text, const char* yes, const char* no) {
  if (!openGtkSession()) {
    std::fprintf(stderr, "%s\n%s\n(no display: %s)\n", title, text, no);
    return false;
  }
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                             GTK_BUTTONS_NONE, "%s", text);
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), no, GTK_RESPONSE_NO, yes, GTK_RESPONSE_YES, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
  gtk_window_set_title(GTK_WINDOW(dialog), title);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  const bool answer = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_YES;
  gtk_widget_destroy(dialog);
  flushGtkEvents();
  return answer;
}

}  // namespace Platform
