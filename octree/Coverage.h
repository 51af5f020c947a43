#pragma once
// How much of a cell's face area its samples fill, per surface direction.
#include <cstdint>
#include <vector>

#include "octree/SampleRay.h"

// OR of the dominant directions of the samples' normals.
uint8_t faceSetOf(const std::vector<RayHit>& samples);

// Coverage of a cell of depth `cellDepth` sampled by a grid of resolution `maxres`:
// with n = (maxres >> cellDepth) + 1 rays per face side, the minimum of 1 and of
// count_f / n^2 over the faces f that have samples; 1 when there is none. A cell too
// small for one ray per side is a hard assertion ("numsmp>0").
double coverage(const std::vector<RayHit>& samples, uint32_t maxres, int cellDepth);

// The samples of a cell as counts per face index (faceIndex of the dominant direction
// of each normal), which is all that faceSetOf and coverage read of them.
struct DirectionCounts {
  int count[6] = {0, 0, 0, 0, 0, 0};
  void add(const RayHit& h);
  bool empty() const;
  // faceSetOf and coverage of the samples counted.
  uint8_t faceSet() const;
  double coverage(uint32_t maxres, int cellDepth) const;
};
