#pragma once
// Small triangle surfaces for the octree tests, made as polygon lists (corner
// positions with their unit normals), so no mesh file is needed.

#include <vector>

#include "octree/CPolygon.h"

namespace testmeshes {

// Appends the rectangle of the plane `axis` = c with the other two axes (axis + 1
// and axis + 2, modulo 3) in [u0, u1] x [v0, v1]: two triangles whose corners carry
// the normal `sign` * e_axis (sign +1 or -1).
void addPatch(std::vector<CPolygon>& out, int axis, int sign, double c, double u0, double u1,
              double v0, double v1);

// The six faces of [lo, hi]^3 with outward normals.
std::vector<CPolygon> box(double lo, double hi);

// A latitude-longitude sphere with `rings` rings and `segments` segments, radial
// normals; no degenerate triangle at the poles.
std::vector<CPolygon> sphere(double cx, double cy, double cz, double radius, int rings,
                             int segments);

// A torus around the z axis through (cx, cy, cz): tube radius r at distance R.
std::vector<CPolygon> torus(double cx, double cy, double cz, double R, double r, int around,
                            int across);

// A sheet folded twice like a Z seen from the side: three layers at z = z0, z0 + h,
// z0 + 2h (normals +Z, -Z, +Z) overlapping for x in [0.3, 0.7], joined by two strips
// at x = 0.7 and x = 0.3, y in [0.1, 0.9]. Rays along z through the overlap cross
// the surface three times.
std::vector<CPolygon> foldedSheet(double z0, double h);

// A small torus round the cube's centre whose every fifth triangle has its first
// corner pulled to a corner of the cube: long slivers reaching across the cube and
// facing every way, with face normals (a mutated model).
std::vector<CPolygon> slivers();

}  // namespace testmeshes
