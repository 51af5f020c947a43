/*
 * Beeps on the X display and compares the keyboard's bell settings before and after, then beeps in
 * a child process without a display, which must still exit normally.
 */
#include <gtest/gtest.h>
// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>

#include <cstdlib>

#include "platform/dialogs/Beep.h"

namespace {

XKeyboardState bellSettings(Display* x) {
  XKeyboardState state;
  XGetKeyboardControl(x, &state);
  return state;
}

TEST(Beep, RingsAndLeavesTheBellSettingsAsTheyWere) {
  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  const XKeyboardState before = bellSettings(x);
  Platform::beep(400, 100);
  const XKeyboardState after = bellSettings(x);
  EXPECT_EQ(after.bell_pitch, before.bell_pitch);
  EXPECT_EQ(after.bell_duration, before.bell_duration);
  EXPECT_EQ(after.bell_percent, before.bell_percent);
  XCloseDisplay(x);
}

TEST(BeepDeathTest, WithoutADisplayItIsSilent) {
  // This style runs the test again in a fresh process, so removing the variables does not affect
  // other tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        Platform::beep(400, 100);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
