#include "octree/CellAlignment.h"

namespace {

// a's centre lies within c's extent (closed, 1e-6 tolerance) on both axes but `axis`.
bool centreInside(const CBox& a, const CBox& c, int axis) {
  const CVertex lo = c.corner(0, 0, 0), hi = c.corner(1, 1, 1);
  for (int p = 0; p < 3; ++p) {
    if (p == axis) continue;
    if (a.center[p] < lo[p] - 1e-6 || a.center[p] > hi[p] + 1e-6) return false;
  }
  return true;
}

}  // namespace

int axisOf(uint8_t f) {
  switch (f) {
    case 1:
    case 2: return 0;
    case 4:
    case 8: return 1;
    case 16:
    case 32: return 2;
    default: return -1;
  }
}

bool aligned(uint8_t f, const CBox& a, const CBox& c) {
  const int axis = axisOf(f);
  return axis >= 0 && centreInside(a, c, axis) && centreInside(c, a, axis);
}

bool inFront(uint8_t f, const CBox& a, const CBox& c) {
  if (!aligned(f, a, c)) return false;
  const int axis = axisOf(f);
  const bool positive = (f & 0x15) != 0;  // +X, +Y, +Z
  return positive ? a.center[axis] < c.center[axis] : a.center[axis] > c.center[axis];
}
