/*
 * Draws a string nine times, eight shifted black copies and then the white one, to give it an
 * outline.
 */
#include "app/OutlinedText.h"

#include <GL/gl.h>

#include "app/AppState.h"
#include "textures/CFont.h"

void drawOutlinedText(const CFont& font, double x, double y, const char* text, double alpha) {
  // One pixel of the screen frame, in both directions.
  const double pixel = 1.0 / double(g_ScreenHeight);
  glColor4d(0, 0, 0, alpha);
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx != 0 || dy != 0) font.drawText(x + dx * pixel, y + dy * pixel, text);
    }
  }
  glColor4d(1, 1, 1, alpha);
  // Drawn last, so that white covers the black copies where they overlap the letters.
  font.drawText(x, y, text);
}
