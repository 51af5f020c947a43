#pragma once
// Tile sampling: the CPU maps of a tile layout, the surface point of a tile texel,
// the sampling of a record's tiles, the bilinear fix-up of a tile and the pixel
// statistics of the tile map.

#include <vector>

#include "octree/CBox.h"
#include "octree/IntersectionCube.h"
#include "tiles/TileManager.h"
#include "vantor/CppHelpers/Half.h"
#include "vantor/Math/Tuple.h"
#include "vantor/Memory/Array.h"

// Tile map texel: surface position x, y, z and validity a (1 valid, 0 not).
using TileTexel = Vantor::Math::Tuple<Vantor::CppHelpers::half, 4>;

// The CPU maps of one layout: the tile map, the normal of each of its texels, and the
// uv map (one word per leaf record, see uvTexel).
struct TileMaps {
  Vantor::Memory::Array2D<TileTexel> tileMap;
  Vantor::Memory::Array2D<Vantor::Math::Tuple3f> normals;
  Vantor::Memory::Array2D<uint32_t> uvMap;

  // Zeroed tile and normal maps of width x height; the uv map is left as it is.
  void allocateTileMaps(int width, int height);
  // The texel and the normal at (x, y) of the width x width square that the paint
  // targets cover: the rows below the maps hold no tile and read as zero.
  TileTexel texelAt(int x, int y) const;
  Vantor::Math::Tuple3f normalAt(int x, int y) const;
};

// The surface point that texel parameters (a, b) of the tile of face `face` (0..5) of
// `cell` stand for, found with up to three axis rays of `cube`: A from the face point
// inward, B from the face point outward, C from the opposite face point outward.
// Returns false (outputs untouched) when no ray's hit is accepted.
bool sampleFacePoint(const IntersectionCube& cube, const CBox& cell, int face, double a, double b,
                     CVertex& position, CVertex& normal);

// Writes the record's leaf data and uv map texel, then samples the tiles of every face
// of its face set from the cells of the leaves that use the tile (the leaves linked to
// the owner, theirs in turn, the owner last); a texel keeps the first valid sample.
// Throws the Fatal of a map access outside `maps` with the record's placement printed.
void sampleTile(const IntersectionCube& cube, TileInfo& record, TileMaps& maps);

// Samples the tiles of every record of `order` (sampleTile), with a progress bar and
// the tile sampling timer, on `threads` threads (0: one per core): the records' tiles
// and uv texels do not overlap, so the maps are those of one thread. A failure is
// that of the first failing record in `order`.
void sampleTiles(const IntersectionCube& cube, const std::vector<TileInfo*>& order, TileMaps& maps,
                 unsigned threads = 0);

// Runs fixupBilinearTile on every tile of the record's leaf.
void fixupLeafTiles(const TileInfo& record, TileMaps& maps);
// fixupLeafTiles on every record, with the "fixing up bilinear" progress bar, on
// `threads` threads (0: one per core); the records' tiles do not overlap.
void fixupAllTiles(const std::vector<const TileInfo*>& records, TileMaps& maps,
                   unsigned threads = 0);

// For every valid texel of the tile of `size` at (x0, y0) of `tileMap`, copies its
// position and normal into the invalid neighbours above, left, right and below it
// (that order; validity unchanged).
void fixupBilinearTile(Vantor::Memory::Array2D<TileTexel>& tileMap,
                       Vantor::Memory::Array2D<Vantor::Math::Tuple3f>& normals, int x0, int y0,
                       int size);

// Pixel counts of the tile map over the tiles of the given records.
struct TileStatistics {
  double tot = 0, stored = 0, used = 0;
  double unique = 0, replicated = 0;
  double minCoverage = 1e30, maxCoverage = -1e30, sumCoverage = 0;
  int count = 0;
  double black = 0;   // texels of the whole map with a exactly 0
  double texels = 0;  // W x H
};
// Counted on `threads` threads (0: one per core) with the sums of one thread.
TileStatistics tileStatistics(const Vantor::Memory::Array2D<TileTexel>& tileMap,
                              const std::vector<const TileInfo*>& records, unsigned threads = 0);
// Checks stored == tot and unique == used (hard assertions) and prints the pixel
// lines and "percent black" on standard error and the coverage line on standard
// output.
void printTileStatistics(const TileStatistics& s);
