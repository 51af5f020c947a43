/*
 * Wraps a grid of points around the tube, splits each cell into two triangles and sums their
 * normals at the shared points; polygons come last because a normal is complete only after all its
 * cells are visited.
 */
#include "BumpyTorus.h"

#include <cmath>

std::vector<CPolygon> bumpyTorus(int around, int across) {
  const double pi = 3.14159265358979323846;
  // The modulo joins the last row and column to the first, so the seam shares points: with around
  // 4 and across 3, index(4, 3) is 0.
  auto index = [&](int i, int j) { return (i % around) * across + (j % across); };
  // Vertices on the tube, radius modulated by the bumps.
  std::vector<CVertex> points(static_cast<size_t>(around) * across);
  for (int i = 0; i < around; ++i) {
    for (int j = 0; j < across; ++j) {
      const double u = 2 * pi * i / around, v = 2 * pi * j / across;
      // r stays within 0.09 to 0.13, which keeps x and y within 0.07 to 0.93.
      const double r = 0.11 + 0.02 * std::sin(7 * u) * std::sin(5 * v);
      const double ring = 0.3 + r * std::cos(v);
      points[index(i, j)] =
          CVertex(0.5 + ring * std::cos(u), 0.5 + ring * std::sin(u), 0.5 + r * std::sin(v));
    }
  }
  // Vertex normals: the sum of the adjacent face normals, made unit.
  std::vector<CVertex> normals(points.size());
  std::vector<int> corners;
  for (int i = 0; i < around; ++i) {
    for (int j = 0; j < across; ++j) {
      const int q[4] = {index(i, j), index(i + 1, j), index(i + 1, j + 1), index(i, j + 1)};
      const int tris[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
      for (const auto& t : tris) {
        // Kept at its raw length, twice the triangle's area, so larger faces weigh more in the
        // sum.
        const CVertex n = (points[t[1]] - points[t[0]]).cross(points[t[2]] - points[t[0]]);
        for (int c : t) {
          normals[c] = normals[c] + n;
          corners.push_back(c);
        }
      }
    }
  }
  for (CVertex& n : normals) n.unit();
  std::vector<CPolygon> polygons(corners.size() / 3);
  for (size_t t = 0; t < polygons.size(); ++t) {
    for (int c = 0; c < 3; ++c)
      polygons[t].addVertex(points[corners[3 * t + c]], normals[corners[3 * t + c]]);
  }
  return polygons;
}
