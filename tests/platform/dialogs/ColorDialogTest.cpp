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

// The colour chooser on the screen, or null while there is none.
GtkWidget* shownChooser() {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w != nullptr && found == nullptr; w = w->next) {
    GtkWidget* widget = GTK_WIDGET(w->data);
    if (GTK_IS_COLOR_CHOOSER_DIALOG(widget) && gtk_widget_get_mapped(widget)) found = widget;
  }
  g_list_free(windows);
  return found;
}

gboolean answerDialog(gpointer data) {
  Answer& a = *static_cast<Answer*>(data);
  GtkWidget* widget = shownChooser();
  if (widget == nullptr) return G_SOURCE_CONTINUE;
  a.found = true;
  a.modal = gtk_window_get_modal(GTK_WINDOW(widget));
  gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(widget), &a.shown);
  if (a.setColour) gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(widget), &a.colour);
  gtk_dialog_response(GTK_DIALOG(widget), a.response);
  return G_SOURCE_REMOVE;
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

// Typing in the dialog as a user does: `text` into the colour entry of the editor,
// then the key `keyval`, both through GTK's own event handling.
struct Typing {
  const char* text;
  guint keyval;
  bool found = false;
};

void findEntry(GtkWidget* widget, gpointer data) {
  GtkWidget** entry = static_cast<GtkWidget**>(data);
  if (*entry != nullptr) return;
  if (GTK_IS_ENTRY(widget) && gtk_widget_is_visible(widget)) {
    *entry = widget;
  } else if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(GTK_CONTAINER(widget), &findEntry, data);
  }
}

void pressKey(GtkWidget* window, guint keyval) {
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
  event->key.keyval = keyval;
  event->key.time = GDK_CURRENT_TIME;
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()),
                                        keyval, &keys, &count) &&
      count > 0) {
    event->key.hardware_keycode = guint16(keys[0].keycode);
  }
  g_free(keys);
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

gboolean typeInDialog(gpointer data) {
  Typing& t = *static_cast<Typing*>(data);
  GtkWidget* widget = shownChooser();
  GtkWidget* entry = nullptr;
  if (widget != nullptr) findEntry(widget, &entry);
  if (entry == nullptr) return G_SOURCE_CONTINUE;
  t.found = true;
  gtk_window_present(GTK_WINDOW(widget));
  gtk_widget_grab_focus(entry);
  gtk_entry_set_text(GTK_ENTRY(entry), t.text);
  pressKey(widget, t.keyval);
  return G_SOURCE_REMOVE;
}

TEST(ColorDialog, ReturnInTheColourEntryConfirmsAndEscapeCancels) {
  struct Case {
    guint keyval;
    bool ok;
    Rgb colour;
  };
  const Case cases[] = {{GDK_KEY_Return, true, Rgb{255, 128, 0}},
                        {GDK_KEY_KP_Enter, true, Rgb{255, 128, 0}},
                        {GDK_KEY_Escape, false, Rgb{0, 0, 255}}};
  for (const Case& c : cases) {
    Rgb colour{0, 0, 255};
    Typing t{"#FF8000", c.keyval};
    // The test's answer to a dialog that did not close: cancel, after a while.
    Answer fallback{GTK_RESPONSE_CANCEL, false, GdkRGBA{}};
    const guint late = g_timeout_add(3000, &answerDialog, &fallback);
    g_timeout_add(20, &typeInDialog, &t);
    EXPECT_EQ(Platform::chooseColor(colour), c.ok) << c.keyval;
    if (!fallback.found) g_source_remove(late);
    EXPECT_TRUE(t.found) << c.keyval;
    EXPECT_FALSE(fallback.found) << c.keyval << ": the key did not close the dialog";
    EXPECT_EQ(colour, c.colour) << c.keyval;
  }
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
