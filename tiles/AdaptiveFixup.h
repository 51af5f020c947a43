#pragma once
// Resampling of the paint where a fine tile meets a coarser neighbour cell: the fine
// tile's texels within one neighbour texel of the neighbour's box take the linear or
// bilinear interpolation of the tile's own texels that sit on the neighbour's texel
// spacing, so that filtering shows no more detail on the fine side than the coarse
// side holds. CPU only; PaintMap runs it on the paint read back.

#include <vector>

#include "octree/CPaintNode.h"
#include "tiles/TileManager.h"
#include "tiles/TileSampling.h"

// Texels per unit-cube edge of the tiles of `record`: 2^(cell depth) (size - 1).
int tileDensity(const TileInfo& record);

// One coarser neighbour of a tile: its density and its cell, a cube given by its
// centre and half edge.
struct CoarserNeighbour {
  int density;
  float center[3];
  float half;
};

// For every tile of the face set of `record` (the tile of face f at columns x0 + f size
// onward) and every texel of it, in row order, applies each neighbour of `neighbours`
// in turn (a later one may rewrite the texel): a texel whose position in `tileMap` lies
// closer to the neighbour's box than the neighbour's texel spacing is rewritten in
// `image` from the texels of its own tile on that spacing, along the tile's rows, its
// columns or both, as the position lies beside, along or off the box. `image` has the
// tile map's size. Every neighbour's density must divide the tile's at least twice
// over (hard assertion); a map access outside the maps is the Fatal of Memory::Array2D.
void resampleAtCoarserSpacing(const TileInfo& record,
                              const std::vector<CoarserNeighbour>& neighbours,
                              const Vantor::Memory::Array2D<TileTexel>& tileMap,
                              Vantor::Memory::Array2D<Vantor::Math::Tuple4b>& image);

// The step of one leaf owning a tile, on the paint `image` (the maps' size): finds the
// leaves of `root` overlapping its cell whose tiles are coarser and resamples its
// texels near them (resampleAtCoarserSpacing). Neighbours without a tile record are
// skipped. A Fatal passes with a "[caller]" line. Needs no GL.
void resampleLeafTile(const LeafRef& leaf, CPaintNode& root, TileManager& tiles,
                      const TileMaps& maps, Vantor::Memory::Array2D<Vantor::Math::Tuple4b>& image);

// resampleLeafTile over every leaf of `tiles` owning a tile, in record order, on
// `image`, after "fixup up adaptive paint map  " and with a progress bar.
void resampleAdaptivePaint(CPaintNode& root, TileManager& tiles, const TileMaps& maps,
                           Vantor::Memory::Array2D<Vantor::Math::Tuple4b>& image);
