#pragma once
// A generated test surface for the benchmarks: a torus with bumps on its tube, inside
// the unit cube, so no mesh file is needed.

#include <vector>

#include "octree/CPolygon.h"

// 2 * around * across triangles, corners with the averaged vertex normals.
std::vector<CPolygon> bumpyTorus(int around, int across);
