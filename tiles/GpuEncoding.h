#pragma once
// The GPU encoding of the octree for the fragment lookup: three levels of 3D grids
// (Grid0 one brick, Grid1 and Grid2 pools of bricks) whose level depths minimise the
// memory, and the two decoding tables of the face masks. The CPaintTree members that
// fill and bind them are in GpuEncoding.cpp as well.
//
// Grid texel of a cell of level g:
//   leaf:     (fid, u, v, 2^(dg - dL)) of the leaf's master, dL the leaf's cell depth
//   node:     (brick column, brick row, 0, 0) of its brick in grid g + 1
//   nothing:  (0, 0, 0, 0)
// Brick c of a grid with r bricks per row sits at texel (c / r, c mod r, 0) x edge.

#include <cstdint>
#include <vector>

#include "octree/CPaintNode.h"
#include "vantor/Math/Tuple.h"
#include "vantor/Memory/Array.h"

// The chosen unfolding of the octree into three grid levels.
struct GridLayout {
  int depths[3] = {0, 0, 0};        // cell depth of each level, d0 <= d1 <= d2
  int edges[3] = {1, 1, 1};         // brick edge of each level: 2^d0, 2^(d1-d0), 2^(d2-d1)
  int bricks[3] = {1, 0, 0};        // bricks of each level: 1, nodes at d0, nodes at d1
  int bricksPerRow[3] = {1, 1, 1};  // 1, trunc(sqrt(bricks) + 1)
  int64_t memory = 0;               // bytes as RGBA8 texels
};

// Searches the level depths from the (leaves, nodes) counts per cell depth (entry d
// for depth d, entry 0 unused; the last entry is the deepest cell depth e >= 1 and has
// no nodes). Prints each candidate's memory and the best on standard error; the first
// candidate of least memory wins.
GridLayout searchGridDepths(const std::vector<CPaintNode::LevelCount>& stats);

// LookupTbl, 64 x 6: texel (mask, face) = (face, face, face, face), the slot of the
// face in the brood.
void fillLookupTable(Vantor::Memory::Array2D<Vantor::Math::Tuple4b>& table);

// DecodePresence, 64 x 2: row 0 the faces +X, +Y, +Z of the mask, row 1 -X, -Y, -Z,
// each channel (256 - (mask AND bit)) mod 256, so 0 means absent. Alpha is 0.
void fillDecodePresence(Vantor::Memory::Array2D<Vantor::Math::Tuple4b>& table);
