/*
 * Holds the key list as tables and gives it out in two forms, console text and an on-screen panel.
 * Both walk the same array of groups, so a new entry in a table appears in both. The drawn form
 * also depends on the order and size of the groups, because its column breaks and panel height are
 * fixed numbers.
 */
#include "app/text/KeyList.h"

#include <GL/gl.h>

#include <cstdio>

#include "app/Globals.h"
#include "app/text/TextState.h"
#include "textures/CFont.h"

namespace {

const KeyEntry kView[] = {
    {"left drag", "turn (from the background)"},
    {"middle drag", "zoom"},
    {"right drag", "pan"},
    {"r", "view reset"},
    {"o", "start-up view"},
    {"v", "frame the model"},
    {"f", "tree view"},
    {"w", "wireframe"},
    {"d", "tile map overlay"},
    {"z t x", "tree: tiles, cell tiles, samples"},
    {"n", "blend tiles at face changes"},
    {"1 2 3", "background black, white, grey"},
};
const KeyEntry kPaint[] = {
    {"SPACE", "paint mode on, off"},
    {"left drag", "paint (from the model)"},
    {"+ -", "radius up, down 0.001"},
    {"6 9", "radius up, down 0.00001"},
    {"{ }", "hardness down, up"},
    {"< >", "opacity down, up"},
    {"c", "brush colour"},
    {"e", "eyedropper"},
    {"y", "mirror plane: off, x, y, z"},
    {"Y", "mirror through the mouse point"},
    {"b", "paint the visible surface only"},
    {"Ctrl+Z", "undo"},
    {"Ctrl+Y", "redo (or Ctrl+Shift+Z)"},
};
const KeyEntry kFiles[] = {
    {"s", "save the paint map"},       {"l", "load the paint map"}, {"*", "shot and map"},
    {"E", "export the painted model"}, {"G", "export painted.glb"}, {"R", "movie start, stop"},
};
const KeyEntry kLayers[] = {
    {"a", "new layer"},
    {"D X", "duplicate, delete the layer"},
    {"j k", "layer below, above"},
    {"J K", "move the layer down, up"},
    {"M C", "merge down, clear"},
    {"V B", "hide or show, blend mode"},
    {"( )", "layer opacity down, up"},
};
const KeyEntry kOctree[] = {
    {"?", "report on the selected leaf"},
    {"[ ]", "refine the selected leaf"},
    {"|", "adaptive paint-map fix-up"},
    {"m", "encode again, memory report"},
    {"/", "memory report"},
    {"!", "reload the GPU programs"},
    {"\\", "print the view"},
};
const KeyEntry kProgram[] = {
    {"h", "this list"},
    {"Tab", "the panel"},
    {"q", "quit"},
};

// N is deduced from the table, so the count follows when entries are added or removed.
template <int N>
constexpr KeyGroup group(const char* title, const KeyEntry (&entries)[N]) {
  return KeyGroup{title, entries, N};
}

}  // namespace

// The order is part of the drawn layout: the groups at index 2 and 3 each start a new column, so
// moving or inserting a group means changing that test too.
const KeyGroup kKeyGroups[] = {group("View", kView),     group("Files", kFiles),
                               group("Paint", kPaint),   group("Layers", kLayers),
                               group("Octree", kOctree), group("Program", kProgram)};
const int kKeyGroupCount = int(sizeof kKeyGroups / sizeof kKeyGroups[0]);

std::string keyListText() {
  std::string text;
  char line[160];
  for (int g = 0; g < kKeyGroupCount; ++g) {
    if (g > 0) text += "\n";
    text += std::string(kKeyGroups[g].title) + ":\n";
    for (int e = 0; e < kKeyGroups[g].count; ++e) {
      // Pads the keys to 14 characters, so "r" is followed by 13 spaces. Keys of 14 characters or
      // more would run straight into the action.
      std::snprintf(line, sizeof line, "  %-14s%s\n", kKeyGroups[g].entries[e].keys,
                    kKeyGroups[g].entries[e].action);
      text += line;
    }
  }
  return text;
}

void drawKeyList() {
  if (g_Font == nullptr) return;
  // The screen frame measures in window heights, so a 1600 by 800 window is 2 wide.
  const double width = double(g_ScreenWidth) / double(g_ScreenHeight);
  // The text at 0.6 of its size: rows 0.018 apart, three columns.
  const double scale = 0.6, row = 0.03, top = 0.08, keyColumn = 0.22;
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4d(0.0, 0.0, 0.0, 0.75);
  // The height allows a fixed 28 rows and does not follow the tables. Counting a title and a blank
  // row for each group, the columns take 22, 15 and 23 rows; a column that grows past 28 needs a
  // larger number here.
  glRectd(0.03, top - 0.03, width - 0.03, top + 0.03 + 28 * row * scale);
  setOpaqueTextState();
  glPushMatrix();
  // The translation comes before the scaling, so 0.06 and top are in screen units, while positions
  // after it shrink by the scale: a row of 0.03 takes 0.018 on the screen.
  glTranslated(0.06, top, 0.0);
  glScaled(scale, scale, 1.0);
  // View and Files in the left column, Paint in the middle one, the others on the right.
  double x = 0.0, y = 0.0;
  for (int g = 0; g < kKeyGroupCount; ++g) {
    if (g == 2 || g == 3) {
      // Divided by the scale because x is in the shrunken units: at width 2 the step is about
      // 1.078, which becomes about 0.647 on the screen, a third of 1.94.
      x += (width - 0.06) / 3.0 / scale;
      y = 0.0;
    }
    glColor3d(1.0, 0.85, 0.3);
    g_Font->drawText(x, y, kKeyGroups[g].title);
    y += row;
    glColor3d(1.0, 1.0, 1.0);
    for (int e = 0; e < kKeyGroups[g].count; ++e) {
      g_Font->drawText(x, y, kKeyGroups[g].entries[e].keys);
      g_Font->drawText(x + keyColumn, y, kKeyGroups[g].entries[e].action);
      y += row;
    }
    y += row;
  }
  glPopMatrix();
}
