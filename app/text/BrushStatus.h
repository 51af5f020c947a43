#pragma once
// The brush settings at the top left of the normal view: radius, colour, mirror plane,
// hardness, opacity and whether only the visible surface is painted.
#include <string>

#include "app/BrushOptions.h"
#include "tiles/PaintLayers.h"

// The two lines of the status: "radius 0.050  mirror off" and "hardness 1.0  opacity
// 1.0" (radius to three decimals, the others to one); "mirror y = 0.412" while
// mirroring across y = 0.412, and "  visible only" after the second line while only the
// visible surface is painted.
struct BrushStatusLines {
  std::string first, second;
};
BrushStatusLines formatBrushStatus(double radius, const BrushOptions& brush);

// "Layer 2 (2 of 3)": the current layer's name and place in `layers`.
std::string formatLayerPlace(const PaintLayers& layers);
// The layer line of the status: "" for a single layer, else formatLayerPlace, the blend
// mode and the opacity, and "  hidden" for a hidden layer
// ("Layer 2 (2 of 3)  multiply  opacity 0.7").
std::string formatLayerStatus(const PaintLayers& layers);

// "off", or the plane as "x = 0.500".
std::string formatMirrorPlane(const MirrorPlane& plane);

// Draws the status of the brush (g_BrushRadius, g_BrushColor and `brush`) with g_Font
// in the screen frame, opaque, the first line at (0.01, 0.01) and the second below it,
// the brush colour as a swatch with a light and a dark edge after the first line; below
// them "layer " and `layer` when it is not empty. Needs the text resources of start-up.
void drawBrushStatus(const BrushOptions& brush, const std::string& layer);
