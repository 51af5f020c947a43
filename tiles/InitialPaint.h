#pragma once
// The paint a build starts from: the colours of the surface normals, or the colours of
// a cells file at the tile map texels' positions.

#include <string>

#include "tiles/PaintTargets.h"
#include "tiles/TileSampling.h"

// The paint from the normals of `maps`: ((n + 1) / 2) 255, validity as alpha, its rows
// worked out on `threads` threads (0: one per core), the same paint on any.
PaintTargets::Image normalPaint(const TileMaps& maps, unsigned threads);

// The paint from the cells file `cellsFile` at the positions of `maps`; texels
// without a cell stay 0. Prints "[CPaintTree::initPaintMap] loading paint from '<file>'".
PaintTargets::Image cellsPaint(const std::string& cellsFile, const TileMaps& maps);
