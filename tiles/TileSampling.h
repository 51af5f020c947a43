#pragma once
// Tile sampling: the surface point of a tile texel, the bilinear fix-up of a tile and
// the pixel statistics of the tile map. The CPaintTree members that drive them over
// all records are in TileSampling.cpp as well.

#include <vector>

#include "octree/CBox.h"
#include "octree/CPaintTree.h"
#include "octree/IntersectionCube.h"
#include "tiles/TileManager.h"

// The surface point that texel parameters (a, b) of the tile of face `face` (0..5) of
// `cell` stand for, found with up to three axis rays of `cube`: A from the face point
// inward, B from the face point outward, C from the opposite face point outward.
// Returns false (outputs untouched) when no ray's hit is accepted.
bool sampleFacePoint(const IntersectionCube& cube, const CBox& cell, int face, double a, double b,
                     CVertex& position, CVertex& normal);

// For every valid texel of the tile of `size` at (x0, y0) of `tileMap`, copies its
// position and normal into the invalid neighbours above, left, right and below it
// (that order; validity unchanged).
void fixupTile(Vantor::Memory::Array2D<TileTexel>& tileMap,
               Vantor::Memory::Array2D<Vantor::Math::Tuple3f>& normals, int x0, int y0, int size);

// Pixel counts of the tile map over the tiles of the given records.
struct TileStatistics {
  double tot = 0, stored = 0, used = 0;
  double unique = 0, replicated = 0;
  double minCoverage = 1e30, maxCoverage = -1e30, sumCoverage = 0;
  int count = 0;
  double black = 0;   // texels of the whole map with a exactly 0
  double texels = 0;  // W x H
};
TileStatistics tileStatistics(const Vantor::Memory::Array2D<TileTexel>& tileMap,
                              const std::vector<const TileInfo*>& records);
// Checks stored == tot and unique == used (hard assertions) and prints the pixel
// lines and "percent black" on standard error and the coverage line on standard
// output.
void printTileStatistics(const TileStatistics& s);
