#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>

#include "platform/dialogs/ColorDialog.h"

namespace {

using Platform::Rgb;

// What the test does with the dialog once it is on the screen, and what it saw there.
struct Answer {
  gint response;
  bool setColour;
  GdkRGBA colour;
  bool found = false;
  bool modal = false;
  GdkRGBA shown{};
};

gboolean answerDialog(gpointer data) {
  Answer& a = *static_cast<Answer*>(data);
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w != nullptr; w = w->next) {
    GtkWidget* widget = GTK_WIDGET(w->data);
    if (!GTK_IS_COLOR_CHOOSER_DIALOG(widget) || !gtk_widget_get_visible(widget)) continue;
    a.found = true;
    a.modal = gtk_window_get_modal(GTK_WINDOW(widget));
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(widget), &a.shown);
    if (a.setColour) gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(widget), &a.colour);
    gtk_dialog_response(GTK_DIALOG(widget), a.response);
  }
  g_list_free(windows);
  return a.found ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

// Runs the chooser on `colour`, answered by `a` as soon as it shows.
bool runDialog(Rgb& colour, Answer& a) {
  g_timeout_add(20, &answerDialog, &a);
  return Platform::chooseColor(colour);
}

TEST(ColorDialog, StartsAtTheColourAndCancelKeepsIt) {
  Rgb colour{0, 0, 255};
  Answer a{GTK_RESPONSE_CANCEL, true, GdkRGBA{1, 0, 0, 1}};
  EXPECT_FALSE(runDialog(colour, a));
  ASSERT_TRUE(a.found);
  EXPECT_TRUE(a.modal);
  EXPECT_NEAR(a.shown.red, 0.0, 1e-3);
  EXPECT_NEAR(a.shown.green, 0.0, 1e-3);
  EXPECT_NEAR(a.shown.blue, 1.0, 1e-3);
  EXPECT_EQ(colour, (Rgb{0, 0, 255}));
}

TEST(ColorDialog, OkTakesTheChosenColourAndKeepsTheCustomColours) {
  Rgb colour{0, 0, 255};
  Answer first{GTK_RESPONSE_OK, true, GdkRGBA{0.2, 0.4, 0.6, 1}};
  ASSERT_TRUE(runDialog(colour, first));
  EXPECT_EQ(colour, (Rgb{51, 102, 153}));

  // The next dialog starts at the new colour; OK without a change keeps it.
  Answer second{GTK_RESPONSE_OK, false, GdkRGBA{}};
  ASSERT_TRUE(runDialog(colour, second));
  EXPECT_NEAR(second.shown.red, 0.2, 1e-3);
  EXPECT_EQ(colour, (Rgb{51, 102, 153}));

  Answer third{GTK_RESPONSE_OK, true, GdkRGBA{1, 1, 0, 1}};
  ASSERT_TRUE(runDialog(colour, third));
  EXPECT_EQ(colour, (Rgb{255, 255, 0}));

  // Most recent first, no repeats, black for the slots never used.
  const auto& custom = Platform::customColors();
  EXPECT_EQ(custom[0], (Rgb{255, 255, 0}));
  EXPECT_EQ(custom[1], (Rgb{51, 102, 153}));
  for (int i = 2; i < Platform::kCustomColors; ++i) EXPECT_EQ(custom[i], (Rgb{0, 0, 0})) << i;
}

TEST(ColorDialog, CustomColoursKeepTheLastSixteen) {
  Rgb colour{0, 0, 0};
  for (int i = 1; i <= 20; ++i) {
    Answer a{GTK_RESPONSE_OK, true, GdkRGBA{i / 255.0, 0, 0, 1}};
    ASSERT_TRUE(runDialog(colour, a));
  }
  const auto& custom = Platform::customColors();
  for (int i = 0; i < Platform::kCustomColors; ++i) EXPECT_EQ(custom[i].r, 20 - i) << i;
}

// Exits with 0 when the chooser, without a display, reports cancel and keeps the colour.
void chooseWithoutDisplay() {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  Rgb colour{1, 2, 3};
  const bool ok = Platform::chooseColor(colour);
  std::exit(!ok && colour == Rgb{1, 2, 3} ? 0 : 1);
}

TEST(ColorDialogDeathTest, WithoutADisplayNothingChanges) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(chooseWithoutDisplay(), testing::ExitedWithCode(0), "");
}

}  // namespace
