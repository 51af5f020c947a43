#pragma once
// The plane a stroke is mirrored across: perpendicular to one axis of the unit cube at
// a coordinate on it, or none.
#include <array>

using DabCentre = std::array<double, 3>;

struct MirrorPlane {
  int axis = -1;        // 0, 1, 2 for x, y, z; -1: no mirroring
  double offset = 0.5;  // the plane's coordinate on its axis

  bool on() const { return axis >= 0; }
  // The mirror image of `c` (needs on()).
  DabCentre image(const DabCentre& c) const {
    DabCentre m = c;
    m[axis] = 2.0 * offset - c[axis];
    return m;
  }
};
