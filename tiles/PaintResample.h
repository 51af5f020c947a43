#pragma once
// The paint of one build of a surface carried over to another build of the same
// surface: each texel of the new tile map takes the old paint at its surface point,
// found through the CPU lookup of the old build. Needs no GL.

#include <cstdint>

#include "octree/CPaintNode.h"
#include "tiles/LayerBlend.h"
#include "tiles/TileManager.h"
#include "tiles/TileSampling.h"

// The old build: its octree, tile records, tile maps and the paint on them (the width x
// width square of its paint targets).
struct PaintSource {
  CPaintNode* root;
  TileManager* tiles;
  const TileMaps* maps;
  const LayerImage* paint;
};

struct ResampleReport {
  int64_t texels = 0;  // valid texels of the new map
  int64_t missed = 0;  // of them, those whose point no leaf of the old build holds
};

// Every texel of `maps` that holds a surface point (the valid ones and the filtering
// margin beside them) takes the colour (and, `withAlpha`, the alpha) of the old paint at
// the old texel
// of that point and its normal (paintTexel); a texel whose point no old leaf holds keeps
// its colour in `paint` (the new targets' size) and counts as missed when it is valid.
ResampleReport resamplePaint(const PaintSource& old, const TileMaps& maps, LayerImage& paint,
                             bool withAlpha = false);
