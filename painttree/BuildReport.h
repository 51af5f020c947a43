#pragma once
// The figures of one build of the surface octree, as numbers: what its steps print
// between the progress dots, and how long each phase took.

#include <cstdint>

#include "octree/LeafPasses.h"
#include "tiles/TileManager.h"
#include "tiles/TileSampling.h"

struct BuildReport {
  // The build's phases, in order; kTiles is everything after the merge (layout,
  // sampling, fix-up, statistics, encoding, initial paint).
  enum Phase { kSubdivision, kBoundary, kBalancing, kMerging, kTiles, kPhases };

  int foldovers = 0;        // leaves the subdivision made with their foldover flag
  LeafPassReport passes;    // splits of each round, merge links
  int cubes = 0;            // masters after the passes
  int tiles = 0;            // their tiles, one per face
  TileLayout layout;        // the packing's size and counts
  TileStatistics pixels;    // pixel counts and coverage of the tile map
  int64_t octreeBytes = 0;  // used bytes of the GPU octree texture
  double seconds[kPhases] = {};
};
