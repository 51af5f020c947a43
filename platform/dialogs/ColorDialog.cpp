#include "platform/dialogs/ColorDialog.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "platform/dialogs/GtkSession.h"

namespace Platform {

namespace {

std::array<Rgb, kCustomColors> s_Custom = {};

uint8_t toByte(double channel) {
  return uint8_t(std::lround(std::clamp(channel, 0.0, 1.0) * 255.0));
}

GdkRGBA toGdk(const Rgb& c) { return GdkRGBA{c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0}; }

// Puts `c` first; an equal entry further down (or the last one) makes room.
void remember(const Rgb& c) {
  auto same = std::find(s_Custom.begin(), s_Custom.end(), c);
  if (same == s_Custom.end()) same = s_Custom.end() - 1;
  std::rotate(s_Custom.begin(), same, same + 1);
  s_Custom.front() = c;
}

// Return in any entry of the dialog (the colour's text among them, which takes the
// typed colour first) activates the default response.
void activateDefaultFromEntries(GtkWidget* widget, gpointer) {
  if (GTK_IS_ENTRY(widget)) {
    gtk_entry_set_activates_default(GTK_ENTRY(widget), TRUE);
  } else if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(GTK_CONTAINER(widget), &activateDefaultFromEntries, nullptr);
  }
}

}  // namespace

bool chooseColor(Rgb& colour) {
  if (!openGtkSession()) return false;
  GtkWidget* dialog = gtk_color_chooser_dialog_new("Color", nullptr);
  GtkColorChooser* chooser = GTK_COLOR_CHOOSER(dialog);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_color_chooser_set_use_alpha(chooser, FALSE);

  // The run's custom colours, two rows of eight under GTK's palette.
  GdkRGBA custom[kCustomColors];
  for (int i = 0; i < kCustomColors; ++i) custom[i] = toGdk(s_Custom[i]);
  gtk_color_chooser_add_palette(chooser, GTK_ORIENTATION_HORIZONTAL, 8, kCustomColors, custom);

  // Opened on the editor at the given colour.
  const GdkRGBA start = toGdk(colour);
  gtk_color_chooser_set_rgba(chooser, &start);
  g_object_set(dialog, "show-editor", TRUE, nullptr);

  // Return confirms, as OK does; Escape cancels (GTK's own binding of dialogs).
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  activateDefaultFromEntries(dialog, nullptr);

  const bool ok = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK;
  if (ok) {
    GdkRGBA chosen;
    gtk_color_chooser_get_rgba(chooser, &chosen);
    colour = Rgb{toByte(chosen.red), toByte(chosen.green), toByte(chosen.blue)};
    remember(colour);
  }
  gtk_widget_destroy(dialog);
  flushGtkEvents();
  return ok;
}

const std::array<Rgb, kCustomColors>& customColors() { return s_Custom; }

}  // namespace Platform
