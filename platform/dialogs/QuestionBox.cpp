/*
 * Both functions build a GTK question box without stock buttons, add their own, block in
 * gtk_dialog_run and turn its response into the answer. GTK's built-in responses are negative, so
 * a closed window can't be mistaken for a button index. When the session can't open, the question
 * is printed and the negative answer returned.
 */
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
  // Passing the text through "%s" keeps any percent sign in it literal.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                             GTK_BUTTONS_NONE, "%s", text);
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), no, GTK_RESPONSE_NO, yes, GTK_RESPONSE_YES, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
  gtk_window_set_title(GTK_WINDOW(dialog), title);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  // Escape or closing the window gives another response, which counts as no.
  const bool answer = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_YES;
  gtk_widget_destroy(dialog);
  flushGtkEvents();
  return answer;
}

int askChoice(const char* title, const char* text, const std::vector<std::string>& answers) {
  if (!openGtkSession()) {
    std::fprintf(stderr, "%s\n%s\n(no display: no answer)\n", title, text);
    return -1;
  }
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                             GTK_BUTTONS_NONE, "%s", text);
  for (size_t a = 0; a < answers.size(); ++a)
    gtk_dialog_add_button(GTK_DIALOG(dialog), answers[a].c_str(), int(a));
  if (!answers.empty()) gtk_dialog_set_default_response(GTK_DIALOG(dialog), 0);
  gtk_window_set_title(GTK_WINDOW(dialog), title);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  flushGtkEvents();
  // With three answers the second button returns 1; closing the window gives
  // GTK_RESPONSE_DELETE_EVENT (-4), which becomes -1.
  return response >= 0 && response < int(answers.size()) ? response : -1;
}

}  // namespace Platform
