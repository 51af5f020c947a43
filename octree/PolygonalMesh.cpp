#include "octree/PolygonalMesh.h"

#include "octree/KdTree.h"
#include "vantor/Errors/Errors.h"

PolygonalMesh::PolygonalMesh(const std::vector<CPolygon>& polygons)
    : PolygonalMesh(PolygonListSource(polygons), 1, Sampler::KdTree) {}

PolygonalMesh::PolygonalMesh(std::vector<CPolygon>&& polygons) {
  KdTree& tree = KdTree::shared();
  tree.reset();
  tree.addTriangles(PolygonListSource(polygons), 1);
  // The list's memory goes back before the tree's nodes take theirs.
  std::vector<CPolygon>().swap(polygons);
  tree.build();
}

PolygonalMesh::PolygonalMesh(const TriangleSource& source, unsigned threads, Sampler sampler)
    : m_Sampler(sampler), m_Threads(threads) {
  KdTree& tree = KdTree::shared();
  tree.reset();
  tree.addTriangles(source, threads);
  m_Built = false;
  if (sampler == Sampler::KdTree) ensureTree();
}

void PolygonalMesh::ensureTree() {
  if (m_Built) return;
  KdTree::shared().build(m_Threads);
  m_Built = true;
}

const KdTree* PolygonalMesh::latticeTriangles() const {
  return m_Sampler == Sampler::Lattice ? &KdTree::shared() : nullptr;
}

namespace {

// A crossing of the tree's query for the ray from `origin` along `dir` (single
// precision) as the sampling keeps it: t = (point - origin).dir from the
// single-precision differences accumulated in extended precision, and the normal made
// unit by CVertex::unit (which throws CBrindleException for a normal without length).
RayHit rayHitOf(const KdCrossing& c, const float origin[3], const float dir[3]) {
  // Single-precision differences, accumulated in extended precision.
  long double t = 0.0L;
  for (int a = 0; a < 3; ++a) {
    t += static_cast<long double>(c.point[a] - origin[a]) * static_cast<long double>(dir[a]);
  }
  RayHit hit;
  hit.t = static_cast<double>(t);
  hit.normal.set(c.normal[0], c.normal[1], c.normal[2]);
  hit.normal.unit();
  return hit;
}

// Appends the crossings of the ray through `query` (the tree or one of its Query
// objects).
template <class Q>
void appendCrossings(Q& query, SampleRay& ray) {
  float o[3], d[3];
  for (int a = 0; a < 3; ++a) {
    o[a] = static_cast<float>(ray.origin[a]);
    d[a] = static_cast<float>(ray.dir[a]);
  }
  const int n = query.allCrossings(o, d);
  const KdCrossing* crossings = query.crossings();
  for (int i = 0; i < n; ++i) ray.hits.push_back(rayHitOf(crossings[i], o, d));
}

class ConcurrentQuery : public IntersectionCube::Intersectable {
 public:
  ConcurrentQuery() : m_Query(KdTree::shared()) {}
  void intersect(SampleRay& ray) override { appendCrossings(m_Query, ray); }

 private:
  KdTree::Query m_Query;
};

}  // namespace

void PolygonalMesh::intersect(SampleRay& ray) {
  ensureTree();
  appendCrossings(KdTree::shared(), ray);
}

std::unique_ptr<IntersectionCube::Intersectable> PolygonalMesh::concurrentQuery() {
  ensureTree();
  return std::make_unique<ConcurrentQuery>();
}
