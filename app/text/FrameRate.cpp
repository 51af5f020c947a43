/*
 * Measures the frame rate and draws it. Each draw counts one frame and steps the profiler, so it
 * should run once a frame; the shown rate changes only when a period ends.
 */
#include "app/text/FrameRate.h"

#include <algorithm>
#include <cstdio>

#include "app/Globals.h"
#include "app/text/TextState.h"
#include "textures/CFont.h"
#include "textures/CProfiler.h"
#include "vantor/System/Clock.h"

void FrameRateCounter::count(uint32_t (*clock)()) {
  const uint32_t now = clock();
  // The unsigned difference survives the clock's wrap: from 4294967000 to 800 it is 1096, which
  // ends the period.
  if (now - last > 1000u) {
    perSecond = double(frames) * 1000.0 / double(now - last);
    frames = 0;
    last = clock();
  } else {
    ++frames;
  }
}

void formatFrameRate(double perSecond, char (&text)[32]) {
  std::snprintf(text, sizeof text, "%3d FPS", int(perSecond));
}

void drawFrameRate(FrameRateCounter& counter, int inset) {
  counter.count(&Vantor::System::time);
  CProfiler::instance().step();

  char text[32];
  formatFrameRate(counter.perSecond, text);
  setOpaqueTextState();
  // Near the top-right corner (`inset` pixels left of it), but never past it.
  const double right = double(g_ScreenWidth - inset) / double(g_ScreenHeight);
  // With right = 2 and W/H = 1600/800, a text 0.3 wide starts at 1.69875 instead of 1.8.
  const double x = std::min(0.9 * right, right - g_Font->textWidth(text) - 1.0 / g_ScreenHeight);
  g_Font->drawText(x, 0.01, text);
}
