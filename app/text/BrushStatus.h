#pragma once
// The brush settings at the top left of the normal view: radius, mirror state,
// hardness and opacity.
#include <string>

#include "app/BrushOptions.h"

// The two lines of the status: "radius 0.050  mirror off" and "hardness 1.0  opacity
// 1.0" (radius to three decimals, the others to one; "mirror on" while mirroring).
struct BrushStatusLines {
  std::string first, second;
};
BrushStatusLines formatBrushStatus(double radius, double hardness, double opacity, bool mirror);

// Draws the status of the brush (g_BrushRadius and `brush`) with g_Font in the screen
// frame, opaque, the first line at (0.01, 0.01) and the second below it. Needs the
// text resources of start-up.
void drawBrushStatus(const BrushOptions& brush);
