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

// Twice the centre and the ends of a leaf cell along `axis`, in steps of the cell
// size at depth `d` (not below the cell's own depth).
struct CellSpan {
  int64_t lo, centre, hi;
};
CellSpan span(const LeafRef& L, int axis, int d) {
  const int shift = d - L.depth;
  const int64_t c = L.cell(axis);
  return CellSpan{(2 * c) << shift, (2 * c + 1) << shift, (2 * c + 2) << shift};
}

// a's centre lies within c's extent (closed) on both axes but `axis`, at depth d.
bool centreInside(const LeafRef& a, const LeafRef& c, int axis, int d) {
  for (int p = 0; p < 3; ++p) {
    if (p == axis) continue;
    const int64_t centre = span(a, p, d).centre;
    const CellSpan extent = span(c, p, d);
    if (centre < extent.lo || centre > extent.hi) return false;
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

bool aligned(uint8_t f, const LeafRef& a, const LeafRef& c) {
  const int axis = axisOf(f);
  const int d = a.depth > c.depth ? a.depth : c.depth;
  return axis >= 0 && centreInside(a, c, axis, d) && centreInside(c, a, axis, d);
}

bool inFront(uint8_t f, const LeafRef& a, const LeafRef& c) {
  if (!aligned(f, a, c)) return false;
  const int axis = axisOf(f);
  const int d = a.depth > c.depth ? a.depth : c.depth;
  const int64_t ca = span(a, axis, d).centre, cc = span(c, axis, d).centre;
  const bool positive = (f & 0x15) != 0;  // +X, +Y, +Z
  return positive ? ca < cc : ca > cc;
}
