#pragma once
// The on-screen text of the normal view (the help panel, the frame rate, the brush
// status, the commands' messages and the key list) and the resources start-up makes
// for it.

#include "app/BrushOptions.h"
#include "app/text/Feedback.h"
#include "app/text/FrameRate.h"
#include "app/text/HelpPanel.h"

// The state of the text: the frame rate, the profiler's indices of its entries (-1
// before createTextResources), the help panel, the commands' messages and whether the
// key list (key h) is shown.
struct OnScreenText {
  FrameRateCounter frameRate;
  struct {
    int fps = -1, draw = -1, commit = -1;
  } entries;
  HelpPanel help;
  Feedback feedback;
  bool showKeys = false;
  // Pixels at the right of the window that a panel covers: the frame rate and the
  // command's answer stay left of them.
  int rightInset = 0;
};

// Start-up: creates g_Font from the glyph sheet `glyphSheet` ("default.tga" of the data
// folder), gives it to the profiler and registers the profiler's "FPS" value (the frame
// rate of `text`, which must outlive the profiler's use), "draw" timer (0xffff00) and
// "commit" timer (0x00ff00). Needs the window's GL context; throws CCorbelException for
// a missing or bad glyph sheet.
void createTextResources(OnScreenText& text, const char* glyphSheet = "default.tga");

// Draws the help panel, then the frame rate, the status of `brush`, the message of the
// last command and, while shown, the key list over the normal view; nothing before
// createTextResources. Leaves the enable state and the matrices as
// it found them.
void drawOnScreenText(OnScreenText& text, const BrushOptions& brush);
