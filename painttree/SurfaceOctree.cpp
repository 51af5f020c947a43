/*
 * Both entry points put the mesh into a new heap-held result, then share one path that casts the
 * rays and builds the tree from the samples. Each stage gets a raw pointer to the stage before it,
 * so the result owns all of them together.
 */
#include "painttree/SurfaceOctree.h"

#include <malloc.h>

#include "octree/KdTree.h"
#include "vantor/System/Progress.h"

namespace {

// Samples the surface of s->polygons and builds the tree on the samples.
std::unique_ptr<SurfaceOctree> sampleAndBuild(std::unique_ptr<SurfaceOctree> s, uint32_t maxres,
                                              const OctreeSettings& settings) {
  s->cube = std::make_unique<IntersectionCube>(s->polygons.get(), maxres);
  Vantor::System::Progress::phase("sampling");
  s->cube->computeIntersections(settings.threads);
  // Must follow computeIntersections, whose rays are cast against this tree.
  KdTree::shared().release();
  // The kd-tree's memory goes back to the system before the octree takes its own.
  malloc_trim(0);
  // If this throws, unwinding `s` frees the cube and then the mesh.
  s->tree = std::make_unique<CPaintTree>(s->cube.get(), settings);
  return s;
}

}  // namespace

std::unique_ptr<SurfaceOctree> buildSurfaceOctree(std::vector<CPolygon> polygons, uint32_t maxres,
                                                  const OctreeSettings& settings) {
  auto s = std::make_unique<SurfaceOctree>();
  // The list is taken by value, so a caller that does not move it in pays for a copy.
  s->polygons = std::make_unique<PolygonalMesh>(std::move(polygons));
  return sampleAndBuild(std::move(s), maxres, settings);
}

std::unique_ptr<SurfaceOctree> buildSurfaceOctree(const TriangleSource& triangles, uint32_t maxres,
                                                  const OctreeSettings& settings) {
  auto s = std::make_unique<SurfaceOctree>();
  Vantor::System::Progress::phase("building the ray caster");
  s->polygons = std::make_unique<PolygonalMesh>(triangles, settings.threads, settings.sampler);
  return sampleAndBuild(std::move(s), maxres, settings);
}
