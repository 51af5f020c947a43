#pragma once
// The scrolling help panel at the lower left of the normal view: eight rows of the help
// table, moving up one row every 2 seconds, the top row fading out.
#include <cstdint>
#include <string>

// The help table's lines in use, as the console shows them.
extern const char* const kHelpLines[];
// The number of lines up to the table's first empty one.
int helpLineCount();

// What row `row` (0 at the top to 7) of the panel shows `t` milliseconds after its
// first draw, with a table of `lines` (> 0) lines: the table line (-1: nothing), its
// alpha and the y of its top in the screen frame.
struct HelpRow {
  int line;
  double alpha;
  double y;
};
HelpRow helpRow(int row, double t, int lines);

// The panel's state: unset (-1) until the first draw, and the rows below the top one
// as one text.
struct HelpPanel {
  int lines = -1;
  int64_t start = -1;
  std::string rows;
};

// Draws the panel with g_Font in the screen frame (set by the caller, with blending
// on); on the first call with `panel` writes the help text to standard error and
// starts the clock (the profiler's). Needs the text resources of start-up.
void drawHelpPanel(HelpPanel& panel);
