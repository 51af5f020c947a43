#pragma once
// The crossings of the intersection cube's three ray grids found without casting rays:
// every ray of a grid is parallel to its axis and starts on the lattice of the grid's
// plane, so the rays that cross a triangle are the lattice points inside the
// triangle's projection onto that plane. Each triangle's projected box is walked on
// the lattice, and each lattice point in it is tested with the kd-tree's own crossing
// test and crossing arithmetic, from the origin and with the direction the ray casting
// gives that ray (forward from the minimum face, and the short look back from inside
// it), so that every crossing, edge and vertex cases included, comes out as the ray
// casting finds it. Work is shared out by blocks of triangles; the crossings of a ray
// are then ordered by a total order, so the result does not depend on the threads.

#include <cstdint>
#include <vector>

#include "octree/SampleRay.h"

class IntersectionCube;
class KdTree;

// One crossing kept for ray `ray` (k + j (maxres + 1)) of one grid.
struct LatticeHit {
  uint32_t ray;
  RayHit hit;
};

// The crossings of the rays of `cube`'s grid `axis` (their origins
// IntersectionCube::rayOrigin) with the triangles of `tree`'s store (the tree itself
// need not be built), as IntersectionCube's ray
// casting keeps them before it orders a ray's crossings: t within [0, 1] (the look
// back's on 0, those past the maximum face by up to the face margin on 1). `found`
// gets one list for each block of triangles, in the order of the triangles. The blocks
// are shared out over `threads` threads (0: one per core); `found` does not depend on
// their number. Throws what the crossing arithmetic throws (a normal without length:
// CBrindleException), that of the first failing block.
void latticeCrossings(const KdTree& tree, const IntersectionCube& cube, int axis, unsigned threads,
                      std::vector<std::vector<LatticeHit>>& found);
