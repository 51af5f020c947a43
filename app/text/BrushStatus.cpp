#include "app/text/BrushStatus.h"

#include <cstdio>

#include "app/Globals.h"
#include "app/text/TextState.h"
#include "textures/CFont.h"

BrushStatusLines formatBrushStatus(double radius, double hardness, double opacity, bool mirror) {
  char first[64], second[64];
  std::snprintf(first, sizeof first, "radius %.3f  mirror %s", radius, mirror ? "on" : "off");
  std::snprintf(second, sizeof second, "hardness %.1f  opacity %.1f", hardness, opacity);
  return {first, second};
}

void drawBrushStatus(const BrushOptions& brush) {
  const BrushStatusLines lines =
      formatBrushStatus(g_BrushRadius, brush.hardness, brush.opacity, brush.mirror);
  setOpaqueTextState();
  g_Font->drawText(0.01, 0.01, lines.first.c_str());
  g_Font->drawText(0.01, 0.045, lines.second.c_str());
}
