#pragma once
// The brush beside its radius and colour: the fraction of the radius painted at full
// strength (hardness, 0 to 1), how much a stroke covers the old colour (opacity, 0 to
// 1), and whether strokes are also painted mirrored across x = 0.5.

struct BrushOptions {
  double hardness = 1.0;
  double opacity = 1.0;
  bool mirror = false;
};
