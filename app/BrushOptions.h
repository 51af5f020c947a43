#pragma once
// The brush beside its radius and colour: the fraction of the radius painted at full
// strength (hardness, 0 to 1), how much a stroke covers the old colour (opacity, 0 to
// 1), the plane strokes are also painted mirrored across, and whether a stroke paints
// only the surface the eye sees at its start.
#include "tiles/MirrorPlane.h"

struct BrushOptions {
  double hardness = 1.0;
  double opacity = 1.0;
  MirrorPlane mirror;
  bool visibleOnly = false;
};
