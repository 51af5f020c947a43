/*
 * Computes a box's geometry from one corner and three edges, then answers point and box queries
 * from the stored results. The constructor fills the derived fields once: point conversion works
 * from the origin and the inverse vectors, the overlap test from the centre, unit axes and half
 * sizes. Nothing here recomputes them later, so changing one field alone leaves the two forms
 * disagreeing.
 */
#include "octree/CBox.h"

#include <GL/gl.h>

#include <cmath>

CBox::CBox() : CBox(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(0, 0, 1)) {}

CBox::CBox(const CVertex& o, const CVertex& e0, const CVertex& e1, const CVertex& e2) {
  const CVertex edges[3] = {e0, e1, e2};
  double len[3];
  // Unit axes and lengths; a zero edge throws from unit().
  for (int r = 0; r < 3; ++r) {
    axis[r] = edges[r];
    len[r] = axis[r].unit();
  }
  origin = o;
  for (int r = 0; r < 3; ++r) {
    edge[r] = axis[r] * len[r];
    // Scaled so that a full edge maps to 1: for length 4 the inverse has length 0.25, and 4 * 0.25
    // = 1.
    inverse[r] = axis[r] / len[r];
  }
  // Must follow the loop above, because toWorld reads origin and edge.
  center = toWorld(CVertex(0.5, 0.5, 0.5));
  for (int r = 0; r < 3; ++r) halfSize[r] = len[r] * 0.5;
}

CVertex CBox::toWorld(const CVertex& u) const {
  return origin + edge[0] * u.x() + edge[1] * u.y() + edge[2] * u.z();
}

CVertex CBox::toLocal(const CVertex& p) const {
  // The dot products undo toWorld only while the edges are perpendicular; skewed edges would leak
  // into each other's coordinate.
  const CVertex d = p - origin;
  return CVertex(d.dot(inverse[0]), d.dot(inverse[1]), d.dot(inverse[2]));
}

bool CBox::contains(const CVertex& p) const {
  const CVertex l = toLocal(p);
  const auto outside = [](double c) { return c < kContainsLow || c > kContainsHigh; };
  return !outside(l.x()) && !outside(l.y()) && !outside(l.z());
}

bool CBox::axisAligned() const {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      // An edge along -x fails the diagonal test, although it is parallel to an axis.
      if (c == r ? !(inverse[r][c] > 0.0) : inverse[r][c] != 0.0) return false;
    }
  }
  return true;
}

CVertex CBox::corner(int a, int b, int c) const { return toWorld(CVertex(a, b, c)); }

CBox CBox::childBox(int i, int j, int k) const {
  const CVertex o = origin + edge[0] * (0.5 * i) + edge[1] * (0.5 * j) + edge[2] * (0.5 * k);
  return CBox(o, edge[0] * 0.5, edge[1] * 0.5, edge[2] * 0.5);
}

bool CBox::overlaps(const CBox& a, const CBox& b) {
  const CVertex t = a.center - b.center;
  // Separated on L when |T.L| exceeds the sum of the projected radii; a zero L
  // (parallel edges) gives 0 > 0 and never separates.
  auto separatedOn = [&](const CVertex& l) {
    double ra = 0.0, rb = 0.0;
    for (int r = 0; r < 3; ++r) {
      ra += a.halfSize[r] * std::fabs(a.axis[r].dot(l));
      rb += b.halfSize[r] * std::fabs(b.axis[r].dot(l));
    }
    // Both sides scale with the length of l, so the cross products need no normalising. Unit cubes
    // with centres 1 apart along x give 1 > 0.5 + 0.5, which is false: not separated.
    return std::fabs(t.dot(l)) > ra + rb;
  };
  for (int r = 0; r < 3; ++r) {
    if (separatedOn(a.axis[r])) return false;
  }
  for (int r = 0; r < 3; ++r) {
    if (separatedOn(b.axis[r])) return false;
  }
  for (int r = 0; r < 3; ++r) {
    for (int s = 0; s < 3; ++s) {
      if (separatedOn(a.axis[r].cross(b.axis[s]))) return false;
    }
  }
  return true;
}

void CBox::draw() const {
  // Corner pairs named abc for corner(a, b, c).
  static constexpr int kPairs[12][2][3] = {
      {{0, 0, 0}, {0, 0, 1}}, {{0, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0, 0}},
      {{0, 0, 1}, {0, 1, 1}}, {{0, 0, 1}, {1, 0, 1}}, {{0, 1, 0}, {0, 1, 1}},
      {{0, 1, 0}, {1, 1, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{1, 0, 0}, {1, 0, 1}},
      {{1, 1, 1}, {1, 0, 1}}, {{1, 1, 1}, {1, 1, 0}}, {{1, 1, 1}, {0, 1, 1}}};
  glBegin(GL_LINES);
  for (const auto& pair : kPairs) {
    for (const auto& c : pair) corner(c[0], c[1], c[2]).glVertex();
  }
  glEnd();
}
