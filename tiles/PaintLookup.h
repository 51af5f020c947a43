#pragma once
// The paint texel of a surface point, found on the CPU the way the main fragment
// program finds it: the leaf holding the point, its master's tile record, the tile of
// the normal's dominant face (or, when the leaf has no tile there, of the present
// face closest to the normal), and the point's place in the leaf cell, rounded to
// the nearest texel.

#include <cstdint>

#include "octree/CPaintNode.h"
#include "octree/CVertex.h"
#include "tiles/TileManager.h"

// The grey (0.4, as a byte) the fragment program shows where no leaf holds the point.
constexpr uint8_t kOutsideLeafGrey = 102;

// `p` with each coordinate clamped to [0, 1].
CVertex clampToCube(const CVertex& p);

// The face (0..5) whose tile the lookup reads for a point of normal `n` (any length) in
// a leaf whose record has the face set `fid`: the dominant direction of n, or, when fid
// has no tile there, the present face whose direction is closest to n (the first of
// the largest dot products).
int lookupFace(uint8_t fid, const CVertex& n);

// The place of point `p` in the tile of face `face` of a record of tile size `size`,
// for a leaf cell of minimum corner `lo` and edge `edge`: (a (size - 1), b (size - 1)),
// with (a, b) the point's place in the cell along the two other axes in x, y, z order,
// each clamped to [0, 1]. The fragment program samples the paint map at column
// t.x + face t.size + the first, row t.y + the second, each plus one half, over the
// map's size.
void tileOffsets(int size, const CVertex& lo, double edge, int face, const CVertex& p,
                 double offsets[2]);

// Where the lookup reads surface point `p`: the tile record of its leaf's master, the
// face read and the place in that face's tile (tileOffsets).
struct TilePlace {
  const TileInfo* tile;
  int face;
  double offsets[2];
};

// The place of surface point `p` (unit-cube coordinates, clamped into the cube first,
// as the fragment program clamps them) with model normal `n` (any length); false,
// `place` untouched, when no leaf of `root` holds p. `tiles` holds the records of the
// masters of `root`; a master without one is the Fatal of TileManager::tileNfo.
bool tilePlace(CPaintNode& root, TileManager& tiles, const CVertex& p, const CVertex& n,
               TilePlace& place);

// Sets (x, y) to the tile map texel of surface point `p` (unit-cube coordinates,
// clamped into the cube first, as the fragment program clamps them) with
// model normal `n` (any length) and returns true; returns false, (x, y) untouched,
// when no leaf of `root` holds p. `tiles` holds the records of the masters of `root`;
// a master without one is the Fatal of TileManager::tileNfo.
bool paintTexel(CPaintNode& root, TileManager& tiles, const CVertex& p, const CVertex& n, int& x,
                int& y);
