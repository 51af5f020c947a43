#pragma once
// The frame rate at the top right of the normal view.
#include <cstdint>

// Frames counted over periods of more than a second of the millisecond clock.
struct FrameRateCounter {
  int32_t frames = 0;
  uint32_t last = 0;  // clock reading that started the period
  double perSecond = 0;

  // One frame: when more than 1000 ms passed since `last` (by `clock()`, which wraps
  // at 2^32), sets the rate from the frames of the period and starts the next one at a
  // new reading; otherwise counts the frame.
  void count(uint32_t (*clock)());
};

// "%3d FPS" of the truncated rate.
void formatFrameRate(double perSecond, char (&text)[32]);

// Counts the frame in `counter`, steps the profiler and draws the rate with g_Font near
// the top-right corner of the screen frame, opaque: from x = 0.9 W/H, or further left
// when the text would pass the right edge. Needs the text resources of start-up.
void drawFrameRate(FrameRateCounter& counter, int inset = 0);
