/*
 * Keeps one message and the time it came, and works out its age whenever it is asked for, so
 * nothing has to clear an old one. A new message replaces the last and restarts the time.
 */
#include "app/text/Feedback.h"

#include <GL/gl.h>

#include <cstdarg>
#include <cstdio>

#include "app/Globals.h"
#include "app/text/TextState.h"
#include "textures/CFont.h"

void Feedback::say(const char* format, ...) {
  // A message of more than 511 characters is cut here, on the console as well as on the screen.
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fprintf(stderr, "%s\n", line);
  show(line);
}

void Feedback::show(const std::string& line) {
  m_Line = line;
  m_Since = std::chrono::steady_clock::now();
}

std::string Feedback::current() const {
  if (m_Line.empty()) return "";
  const double age =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_Since).count();
  return age < kShownMs ? m_Line : "";
}

void Feedback::draw(int inset) const {
  // Fetched once, so that the line cannot expire between being measured and being drawn.
  const std::string line = current();
  if (line.empty() || g_Font == nullptr) return;
  // Right-aligned one margin from the right edge, one line above the bottom.
  const double right = double(g_ScreenWidth - inset) / double(g_ScreenHeight) - 0.01;
  const double x = right - g_Font->textWidth(line.c_str());
  const double y = 0.955;
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4d(0.0, 0.0, 0.0, 0.6);
  glRectd(x - 0.008, y - 0.004, right + 0.008, y + 0.034);
  setOpaqueTextState();
  g_Font->drawText(x, y, line.c_str());
}
