/*
 * Turns the brush and layer settings into short text lines and draws them at the top left with a
 * colour swatch. The format functions only read their arguments, while the drawing also takes the
 * radius, the colour and the font from globals. The caller passes the layer line ready made, and
 * an empty one leaves the third row out.
 */
#include "app/text/BrushStatus.h"

#include <GL/gl.h>

#include <cstdio>

#include "app/Globals.h"
#include "app/text/TextState.h"
#include "textures/CFont.h"

std::string formatMirrorPlane(const MirrorPlane& plane) {
  // Must come before the axis is used, since only a plane that is on is sure to index "xyz": axis
  // 1 with offset 0.412 gives "y = 0.412".
  if (!plane.on()) return "off";
  char text[48];
  std::snprintf(text, sizeof text, "%c = %.3f", "xyz"[plane.axis], plane.offset);
  return text;
}

std::string formatLayerPlace(const PaintLayers& layers) {
  return layers.settings(layers.current()).name + " (" + std::to_string(layers.current() + 1) +
         " of " + std::to_string(layers.count()) + ")";
}

std::string formatLayerStatus(const PaintLayers& layers) {
  // Catches zero layers as well as one, before the settings of the current layer are read.
  if (layers.count() < 2) return "";
  const LayerSettings& s = layers.settings(layers.current());
  char rest[64];
  std::snprintf(rest, sizeof rest, "  %s  opacity %.1f%s", blendModeName(s.mode), s.opacity,
                s.visible ? "" : "  hidden");
  return formatLayerPlace(layers) + rest;
}

BrushStatusLines formatBrushStatus(double radius, const BrushOptions& brush) {
  char first[96], second[96];
  std::snprintf(first, sizeof first, "radius %.3f  mirror %s", radius,
                formatMirrorPlane(brush.mirror).c_str());
  std::snprintf(second, sizeof second, "hardness %.1f  opacity %.1f%s", brush.hardness,
                brush.opacity, brush.visibleOnly ? "  visible only" : "");
  return {first, second};
}

namespace {

// The brush colour in a square of one text line, framed light then dark.
void drawSwatch(double x, double y) {
  // The squares go from largest to smallest, so black and white each keep a rim 0.002 wide around
  // the colour.
  const double s = 0.026;
  glDisable(GL_TEXTURE_2D);
  glColor3d(0.0, 0.0, 0.0);
  glRectd(x - 0.004, y - 0.004, x + s + 0.004, y + s + 0.004);
  glColor3d(1.0, 1.0, 1.0);
  glRectd(x - 0.002, y - 0.002, x + s + 0.002, y + s + 0.002);
  glColor3ub(g_BrushColor.r, g_BrushColor.g, g_BrushColor.b);
  glRectd(x, y, x + s, y + s);
}

}  // namespace

void drawBrushStatus(const BrushOptions& brush, const std::string& layer) {
  const BrushStatusLines lines = formatBrushStatus(g_BrushRadius, brush);
  setOpaqueTextState();
  g_Font->drawText(0.01, 0.01, lines.first.c_str());
  g_Font->drawText(0.01, 0.045, lines.second.c_str());
  drawSwatch(0.03 + g_Font->textWidth(lines.first.c_str()), 0.012);
  if (layer.empty()) return;
  // Needed again because the swatch left texturing off and the brush colour set.
  setOpaqueTextState();
  g_Font->drawText(0.01, 0.08, ("layer " + layer).c_str());
}
