/*
 * Builds test surfaces as loose triangles, each with its own three corners and normals, so
 * neighbours share no vertices. Flat shapes are put together from axis-aligned rectangles, while
 * the round ones walk a grid of two angles and cut each grid cell into two triangles. The sliver
 * mesh starts from a finished torus and deforms it. Every path ends in the same helper, which
 * appends to the caller's list, and no state is kept between calls.
 */
#include "tests/octree/TestMeshes.h"

#include <cmath>

namespace testmeshes {

namespace {

void addTriangle(std::vector<CPolygon>& out, const CVertex (&p)[3], const CVertex (&n)[3]) {
  CPolygon t;
  for (int c = 0; c < 3; ++c) t.addVertex(p[c], n[c]);
  out.push_back(t);
}

// The two free axes follow `axis` in cyclic order, so u and v change meaning with it: axis 0 takes
// (y, z), axis 1 takes (z, x) and axis 2 takes (x, y).
CVertex onPlane(int axis, double c, double u, double v) {
  double p[3];
  p[axis] = c;
  p[(axis + 1) % 3] = u;
  p[(axis + 2) % 3] = v;
  return CVertex(p[0], p[1], p[2]);
}

}  // namespace

void addPatch(std::vector<CPolygon>& out, int axis, int sign, double c, double u0, double u1,
              double v0, double v1) {
  double e[3] = {0, 0, 0};
  // The sign is the only nonzero component, so +1 or -1 gives a unit normal. The corner order is
  // the same for both signs; the normal alone tells which way the patch faces.
  e[axis] = sign;
  const CVertex n(e[0], e[1], e[2]);
  const CVertex a = onPlane(axis, c, u0, v0), b = onPlane(axis, c, u1, v0),
                d = onPlane(axis, c, u1, v1), f = onPlane(axis, c, u0, v1);
  // Both triangles share the diagonal from (u0, v0) to (u1, v1).
  addTriangle(out, {a, b, d}, {n, n, n});
  addTriangle(out, {a, d, f}, {n, n, n});
}

std::vector<CPolygon> box(double lo, double hi) {
  std::vector<CPolygon> out;
  for (int axis = 0; axis < 3; ++axis) {
    addPatch(out, axis, +1, hi, lo, hi, lo, hi);
    addPatch(out, axis, -1, lo, lo, hi, lo, hi);
  }
  return out;
}

std::vector<CPolygon> sphere(double cx, double cy, double cz, double radius, int rings,
                             int segments) {
  const double pi = std::acos(-1.0);
  // For a sphere the unit normal is also the direction from the centre, so points are derived from
  // normals. Ring 0 is the +z pole and ring `rings` the -z pole.
  auto normal = [&](int ring, int seg) {
    const double theta = pi * ring / rings, phi = 2 * pi * seg / segments;
    return CVertex(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                   std::cos(theta));
  };
  auto point = [&](const CVertex& n) {
    return CVertex(cx + radius * n.x(), cy + radius * n.y(), cz + radius * n.z());
  };
  std::vector<CPolygon> out;
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const CVertex n00 = normal(r, s), n01 = normal(r, s + 1), n10 = normal(r + 1, s),
                    n11 = normal(r + 1, s + 1);
      // On the first ring n00 and n01 are both the pole, and on the last one n10 and n11 are. The
      // two conditions drop the triangle that would have no area, so 16 rings of 32 segments give
      // 2 x 32 x 15 = 960 triangles.
      if (r > 0) addTriangle(out, {point(n00), point(n10), point(n01)}, {n00, n10, n01});
      if (r < rings - 1) addTriangle(out, {point(n01), point(n10), point(n11)}, {n01, n10, n11});
    }
  }
  return out;
}

std::vector<CPolygon> torus(double cx, double cy, double cz, double R, double r, int around,
                            int across) {
  const double pi = std::acos(-1.0);
  auto normal = [&](int a, int b) {
    const double u = 2 * pi * a / around, v = 2 * pi * b / across;
    return CVertex(std::cos(v) * std::cos(u), std::cos(v) * std::sin(u), std::sin(v));
  };
  // Goes R out from the axis to the middle of the tube, then r along the normal. With centre 0.5,
  // R = 0.3 and r = 0.12 the outermost x is 0.92.
  auto point = [&](int a, int b) {
    const double u = 2 * pi * a / around;
    const CVertex n = normal(a, b);
    return CVertex(cx + R * std::cos(u) + r * n.x(), cy + R * std::sin(u) + r * n.y(),
                   cz + r * n.z());
  };
  std::vector<CPolygon> out;
  for (int a = 0; a < around; ++a) {
    for (int b = 0; b < across; ++b) {
      addTriangle(out, {point(a, b), point(a + 1, b), point(a + 1, b + 1)},
                  {normal(a, b), normal(a + 1, b), normal(a + 1, b + 1)});
      addTriangle(out, {point(a, b), point(a + 1, b + 1), point(a, b + 1)},
                  {normal(a, b), normal(a + 1, b + 1), normal(a, b + 1)});
    }
  }
  return out;
}

std::vector<CPolygon> foldedSheet(double z0, double h) {
  std::vector<CPolygon> out;
  // Patches on axis 2 run over (x, y); on axis 0 over (y, z).
  addPatch(out, 2, +1, z0, 0.1, 0.7, 0.1, 0.9);
  // The strip at x = 0.7 joins the lower two layers and the one at x = 0.3 the upper two, which
  // makes the layers one continuous sheet.
  addPatch(out, 0, +1, 0.7, 0.1, 0.9, z0, z0 + h);
  addPatch(out, 2, -1, z0 + h, 0.3, 0.7, 0.1, 0.9);
  addPatch(out, 0, -1, 0.3, 0.1, 0.9, z0 + h, z0 + 2 * h);
  addPatch(out, 2, +1, z0 + 2 * h, 0.3, 0.9, 0.1, 0.9);
  return out;
}

std::vector<CPolygon> slivers() {
  std::vector<CPolygon> out;
  const std::vector<CPolygon> ring = torus(0.5, 0.5, 0.5, 0.15, 0.05, 30, 15);
  for (size_t t = 0; t < ring.size(); ++t) {
    CVertex p[3] = {ring[t].vertex(0), ring[t].vertex(1), ring[t].vertex(2)};
    // The ring has 30 x 15 x 2 = 900 triangles, of which 180 are stretched. The targets cycle
    // through the cube's eight corners: triangle 0 goes to (0,0,0), 5 to (1,0,0), and 40 to
    // (0,0,0) again.
    if (t % 5 == 0) {
      const int corner = int(t / 5 % 8);
      p[0] = CVertex(corner & 1, (corner >> 1) & 1, (corner >> 2) & 1);
    }
    // Computed after the corner has moved, because the torus normals no longer fit the stretched
    // triangle. One flat normal serves all three corners.
    CVertex n = (p[1] - p[0]).cross(p[2] - p[0]);
    n.unit();
    addTriangle(out, p, {n, n, n});
  }
  return out;
}

}  // namespace testmeshes
