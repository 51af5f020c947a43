#include "app/text/HelpPanel.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "app/Globals.h"
#include "textures/CFont.h"
#include "textures/CProfiler.h"

const char* const kHelpLines[] = {
    " -----------------------------------------",
    "               Quiltmap demo",
    " -----------------------------------------",
    "  [q]     quit",
    "  [+/-]   change brush size",
    "  [c]     change color",
    "  [SPACE] exit/enter paint mode",
    "  [f]     show tree structure",
    "  [d]     show tilemap",
    " -----------------------------------------",
    " Quiltmap - paint on meshes without UVs",
    " -----------------------------------------",
    "",
};

namespace {

constexpr int kRows = 8;

}  // namespace

int helpLineCount() {
  int n = 0;
  while (kHelpLines[n][0] != '\0') ++n;
  return n;
}

HelpRow helpRow(int row, double t, int lines) {
  // s counts the rows scrolled so far (negative), frac the part of the next one.
  const int s = int(std::trunc(-0.0005 * t));
  const double frac = 0.0005 * t - std::trunc(0.0005 * t);
  const int line = (row - s - (kRows - 1)) % lines;
  return {line, row == 0 ? 1.0 - frac : 1.0, 0.79 + 0.03 * row - 0.03 * frac};
}

void drawHelpPanel(HelpPanel& panel) {
  CProfiler& profiler = CProfiler::instance();
  if (panel.lines < 0) {
    panel.lines = helpLineCount();
    std::fprintf(stderr, "\n       ---= HELP =---\n");
    for (int i = 0; i < panel.lines; ++i) std::fprintf(stderr, "%s\n", kHelpLines[i]);
    panel.start = int64_t(profiler.clock());
  }
  const double t = profiler.clock() - double(panel.start);

  // The top row fades on its own; the rows below it, full lines from the first shown
  // down to the bottom one, 0.03 apart like the lines of a text, go in one text.
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_LIGHTING);
  const HelpRow top = helpRow(0, t, panel.lines);
  if (top.line >= 0) {
    glColor4d(1, 1, 1, top.alpha);
    g_Font->drawText(0, top.y, kHelpLines[top.line]);
  }
  panel.rows.clear();
  double y = 0;
  for (int row = 1; row < kRows; ++row) {
    const HelpRow r = helpRow(row, t, panel.lines);
    if (r.line < 0) continue;
    if (panel.rows.empty()) y = r.y;
    panel.rows.append(kHelpLines[r.line]).append("\n");
  }
  glColor4d(1, 1, 1, 1);
  g_Font->drawText(0, y, panel.rows.c_str());
  glPopAttrib();
}
