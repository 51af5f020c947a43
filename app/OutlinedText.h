#pragma once
// Text of the on-screen displays in white with a one-pixel dark outline, so that it
// reads on the white start-up background as on black and dark grey.

class CFont;

// Draws `text` (not null) with `font` at (x, y) of the screen frame, first in black at
// the eight one-pixel offsets around it, then in white, both with alpha `alpha`
// (blending, when enabled, is the caller's). Needs g_ScreenHeight.
void drawOutlinedText(const CFont& font, double x, double y, const char* text, double alpha);
