#pragma once
// A short audible signal through the display's bell.

namespace Platform {

// Rings the bell of the display at `frequencyHz` for `durationMs` where the X display
// lets pitch and length be set (both restored afterwards), else at the display's own
// pitch. Returns at once; does nothing when no display can be opened. Never throws.
void beep(int frequencyHz, int durationMs);

}  // namespace Platform
