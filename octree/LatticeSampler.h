#pragma once
// The crossings of the intersection cube's three ray grids found without casting rays:
// every ray of a grid is parallel to its axis and starts on the lattice of the grid's
// plane, so the rays that cross a triangle are the lattice points inside the
// triangle's projection onto that plane. Each triangle is walked row by row on the
// lattice over its projection, and each lattice point met is tested with the kd-tree's
// own crossing test and crossing arithmetic, from the origin and with the direction
// the ray casting gives that ray (forward from the minimum face, and the short look
// back from inside it), so that every crossing, edge and vertex cases included, comes
// out as the ray casting finds it. The triangles are walked in blocks, in store order;
// a block keeps its crossings by bands of a few rows of the grid, so that the
// crossings of a band can be gathered from all blocks and ordered in cache. Nothing
// depends on the threads.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "octree/SampleRay.h"

class IntersectionCube;
class KdTree;

// One crossing kept for ray `ray` of a band, counted from the band's first ray:
// k + (j - the band's first row) (maxres + 1).
struct LatticeHit {
  uint32_t ray;
  RayHit hit;
};

// The crossings of one of the cube's grids with the triangles of a store.
class LatticeGrid {
 public:
  // The crossings of the rays of `cube`'s grid `axis` (origins
  // IntersectionCube::rayOrigin) with the triangles of `tree`'s store (the tree itself
  // need not be built), found on `threads` threads (0: one per core), as
  // IntersectionCube's ray casting keeps them before it orders a ray's crossings: t
  // within [0, 1] (the look back's on 0, those past the maximum face by up to the face
  // margin on 1). Throws what the crossing arithmetic throws (a normal without length:
  // CBrindleException), that of the first failing block of triangles.
  LatticeGrid(const KdTree& tree, const IntersectionCube& cube, int axis, unsigned threads);

  int32_t bands() const { return m_Bands; }
  // The first row of band `band` (0 to bands(); bands() gives maxres + 1): band b
  // holds rows firstRow(b) to firstRow(b + 1) - 1.
  int32_t firstRow(int32_t band) const;
  // The blocks of triangles.
  size_t blocks() const { return m_Blocks; }
  // The crossings of the rays of band `band` with the triangles of block `block`, in
  // the order of the triangles.
  const std::vector<LatticeHit>& crossings(size_t block, int32_t band) const {
    return m_Hits[block * static_cast<size_t>(m_Bands) + static_cast<size_t>(band)];
  }

 private:
  // Appends the crossings of triangle `i` to the lists of `block`.
  void walk(int32_t i, size_t block);

  const KdTree& m_Tree;
  int m_Axis;
  uint32_t m_Res;
  int32_t m_BandRows = 1, m_Bands = 0;
  // The rays' coordinate on the k and the j axis as the casting passes it to the tree
  // (single precision), by lattice index.
  std::vector<float> m_KCoord, m_JCoord;
  size_t m_Blocks = 0;
  std::vector<std::vector<LatticeHit>> m_Hits;  // by block, then band
};
