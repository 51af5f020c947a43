#pragma once
// The paint texel of a surface point, found on the CPU the way the main fragment
// program finds it: the leaf holding the point, its master's tile record, the tile of
// the normal's dominant face (or, when the leaf has no tile there, of the present
// face closest to the normal), and the point's place in the leaf cell, rounded to
// the nearest texel.

#include "octree/CPaintNode.h"
#include "octree/CVertex.h"
#include "tiles/TileManager.h"

// `p` with each coordinate clamped to [0, 1].
CVertex clampToCube(const CVertex& p);

// Sets (x, y) to the tile map texel of surface point `p` (unit-cube coordinates,
// clamped into the cube first, as the fragment program clamps them) with
// model normal `n` (any length) and returns true; returns false, (x, y) untouched,
// when no leaf of `root` holds p. `tiles` holds the records of the masters of `root`;
// a master without one is the Fatal of TileManager::tileNfo.
bool paintTexel(CPaintNode& root, TileManager& tiles, const CVertex& p, const CVertex& n, int& x,
                int& y);
