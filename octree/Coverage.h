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
