#pragma once
// A box given by an origin corner and three mutually perpendicular edge vectors,
// kept both as a frame (toWorld/toLocal, containment) and as centre, unit axes and
// half sizes (the separating-axis overlap test). A plain value that owns nothing.

#include "octree/CVertex.h"

class CBox {
 public:
  // The identity box: origin (0,0,0), edges (1,0,0), (0,1,0), (0,0,1).
  CBox();

  // Box with corner `origin` and edges e0, e1, e2 (perpendicular to each other).
  // A zero-length edge throws CBrindleException from CVertex::unit.
  CBox(const CVertex& origin, const CVertex& e0, const CVertex& e1, const CVertex& e2);

  // origin + u.x*edge0 + u.y*edge1 + u.z*edge2.
  CVertex toWorld(const CVertex& u) const;
  // (d.inverse0, d.inverse1, d.inverse2) with d = p - origin.
  CVertex toLocal(const CVertex& p) const;

  // The closed range of local coordinates that contains() accepts.
  static constexpr double kContainsLow = -1e-10;
  static constexpr double kContainsHigh = 1.0000000001;

  // True when every local coordinate of p lies in [kContainsLow, kContainsHigh].
  bool contains(const CVertex& p) const;

  // Whether the edges run along x, y and z in that order (their inverse vectors have
  // exact zeros off the diagonal): local coordinate r then grows with p[r] alone.
  bool axisAligned() const;

  // toWorld(a, b, c) for a, b, c in {0, 1}: (0,0,0) is the minimum corner of a cell.
  CVertex corner(int a, int b, int c) const;

  // The half-size box at offset (i, j, k), i, j, k in {0, 1}; exact for dyadic cubes.
  CBox childBox(int i, int j, int k) const;

  // Separating-axis test over the 15 candidate axes without epsilon: boxes that only
  // touch at a face, an edge or a corner overlap.
  static bool overlaps(const CBox& a, const CBox& b);

  // The 12 edges as one GL_LINES batch; colour and line width are the caller's.
  void draw() const;

  CVertex center;
  CVertex axis[3];
  double halfSize[3];
  CVertex origin;
  CVertex edge[3];
  CVertex inverse[3];
};
