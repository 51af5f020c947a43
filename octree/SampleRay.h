#pragma once
// A sampling ray of the intersection cube and its crossings with the surface.

#include <vector>

#include "octree/CVertex.h"

// One crossing: the point is origin + t * dir of its ray; the normal has unit length.
struct RayHit {
  double t = 0.0;
  CVertex normal;
};

struct SampleRay {
  CVertex origin;
  CVertex dir;               // a unit axis vector
  std::vector<RayHit> hits;  // sorted by t
};
