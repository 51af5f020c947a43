#include "painttree/SurfaceOctree.h"

#include <malloc.h>

#include "octree/KdTree.h"

std::unique_ptr<SurfaceOctree> buildSurfaceOctree(std::vector<CPolygon> polygons, uint32_t maxres,
                                                  const OctreeSettings& settings) {
  auto s = std::make_unique<SurfaceOctree>();
  s->polygons = std::make_unique<PolygonalMesh>(std::move(polygons));
  s->cube = std::make_unique<IntersectionCube>(s->polygons.get(), maxres);
  s->cube->computeIntersections(settings.threads);
  KdTree::shared().release();
  // The kd-tree's memory goes back to the system before the octree takes its own.
  malloc_trim(0);
  s->tree = std::make_unique<CPaintTree>(s->cube.get(), settings);
  return s;
}
