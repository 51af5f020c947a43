#pragma once
// A mesh surface sampled by the three ray grids and built into the surface octree, the
// way start-up does it; also the set-up of the tests and benchmarks on real meshes.

#include <cstdint>
#include <memory>
#include <vector>

#include "octree/CPolygon.h"
#include "octree/IntersectionCube.h"
#include "octree/PolygonalMesh.h"
#include "octree/TriangleSource.h"
#include "painttree/CPaintTree.h"

// The polygons, their samples and the tree built on them; destroyed in that order's
// reverse, so the tree never outlives what it points at.
struct SurfaceOctree {
  std::unique_ptr<PolygonalMesh> polygons;
  std::unique_ptr<IntersectionCube> cube;
  std::unique_ptr<CPaintTree> tree;
};

// Samples `polygons` with ray grids of resolution `maxres` and constructs the
// CPaintTree with `settings`. The list is freed as soon as its triangles are in the
// kd-tree, and the kd-tree (KdTree::shared()) as soon as the rays are cast: nothing
// after the sampling asks the surface, so `polygons` of the result answers no ray.
// Needs what the CPaintTree constructor needs; throws what the sampling and the build
// throw. Console output as theirs.
std::unique_ptr<SurfaceOctree> buildSurfaceOctree(std::vector<CPolygon> polygons, uint32_t maxres,
                                                  const OctreeSettings& settings);
// The same from the triangles of `triangles` (not kept; free once this returns), the
// kd-tree built on settings.threads threads: what the polygon list of the same
// triangles builds.
std::unique_ptr<SurfaceOctree> buildSurfaceOctree(const TriangleSource& triangles, uint32_t maxres,
                                                  const OctreeSettings& settings);
