#pragma once
// The triangle surface that the intersection cube samples: the process-wide kd-tree
// built from a polygon list or straight from the arrays of a triangle source. Neither
// is kept: a list handed over by move is freed before the tree is built, any other
// source the caller may free once the mesh is made.

#include <memory>
#include <vector>

#include "octree/CPolygon.h"
#include "octree/IntersectionCube.h"
#include "octree/Sampler.h"
#include "octree/TriangleSource.h"

class PolygonalMesh : public IntersectionCube::Intersectable {
 public:
  // Resets and rebuilds KdTree::shared() from `polygons` (not kept), so the newest
  // PolygonalMesh is the one that intersect() sees; the cube casts its rays (the
  // kd-tree sampler). A polygon that is not a triangle is the hard assertion
  // "(*P).num()==3".
  explicit PolygonalMesh(const std::vector<CPolygon>& polygons);
  explicit PolygonalMesh(std::vector<CPolygon>&& polygons);
  // The same from the triangles of `source`, the tree built on `threads` threads (0:
  // one per core): the tree of the polygon list of the same triangles. With the
  // lattice sampler the tree holds the triangles and is built only when a ray is cast
  // through intersect() or concurrentQuery().
  PolygonalMesh(const TriangleSource& source, unsigned threads, Sampler sampler = Sampler::Lattice);

  // Appends every crossing of the ray beyond its origin with t = (point - origin).dir
  // and the interpolated normal made unit by CVertex::unit (which throws
  // CBrindleException for a normal without length).
  void intersect(SampleRay& ray) override;

  // Query state of its own over the shared kd-tree; its intersect() gives what this
  // one gives and runs at the same time as this one's and other copies'. It must not
  // outlive this mesh, and KdTree::shared() must not be rebuilt while it is used.
  std::unique_ptr<IntersectionCube::Intersectable> concurrentQuery() override;

  // KdTree::shared() with the lattice sampler, null with the kd-tree one.
  const KdTree* latticeTriangles() const override;

 private:
  // Builds the tree the first time a ray is cast.
  void ensureTree();

  Sampler m_Sampler = Sampler::KdTree;
  unsigned m_Threads = 0;
  bool m_Built = true;
};
