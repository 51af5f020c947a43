#pragma once
// Single-precision kd-tree over the mesh triangles, answering "every crossing of this
// ray beyond its origin" for the ray sampling. Built once (reset, add triangles,
// build), then queried; queries only change the triangles' marks, the ray counter and
// the crossing buffer. Not thread-safe: one query at a time.

#include <cstdint>
#include <vector>

// One triangle with what the crossing test and the normal interpolation need.
struct KdTriangle {
  float p0[3], p1[3], p2[3];
  int32_t rayId;       // the last query that tested this triangle; -1 after the build
  float tHit;          // distance found by that test; -1e37 when it failed
  float baryU, baryV;  // barycentric coordinates of that test, along e1 and e2
  float e1[3], e2[3];  // p1 - p0, p2 - p0
  float nrm0[3];       // unit normal at p0
  float dNrm1[3];      // unit normal at p1 minus nrm0
  float dNrm2[3];      // unit normal at p2 minus nrm0
  float bmin[3], bmax[3];
};

// A tree node, kept in one array in depth-first order (a node's left child follows
// it). Inner nodes split on `axis` at the left child's bmax[axis] and hold no
// triangles; a leaf's triangles are `count` entries of the tree's leaf list from
// `tris`, each the index of a triangle in the store.
struct KdNode {
  static constexpr int32_t kLeaf = 255;

  float bmin[3], bmax[3];
  uint32_t count = 0;
  uint32_t tris = 0;  // first entry in the leaf list
  int32_t left = -1;  // child node indices; -1 for a leaf
  int32_t right = -1;
  int32_t axis = kLeaf;  // 0, 1, 2 or kLeaf
};

// One crossing of a query ray.
struct KdCrossing {
  float point[3];
  float normal[3];  // interpolated vertex normal, unit length (zero if it had no length)
  const KdTriangle* triangle;
};

class KdTree {
 public:
  static constexpr int32_t kInitialCapacity = 65535;
  static constexpr uint32_t kLeafSize = 6;
  static constexpr int kStackSize = 256;
  // A node is split only when one of its halves keeps less than this share of its
  // triangles.
  static constexpr double kSeparation = 0.9;

  // An empty, reset tree.
  KdTree();
  KdTree(const KdTree&) = delete;
  KdTree& operator=(const KdTree&) = delete;

  // The one tree of the process, used by PolygonalMesh.
  static KdTree& shared();

  // Drops the tree and every triangle; the store capacity returns to 65535 records
  // and the ray counter to 0.
  void reset();

  // Appends a triangle: positions as given, each normal scaled to unit length in
  // single precision (a zero normal stays zero). The store doubles when full.
  // Triangles added after build() are not in the tree until the next build().
  void addTriangle(const float p0[3], const float p1[3], const float p2[3], const float n0[3],
                   const float n1[3], const float n2[3]);

  // Finishes the records and builds the tree over all added triangles.
  void build();

  // Finds every crossing beyond the origin (t > 0) of the ray origin + t*dir and
  // returns their number; they are in crossings(), in traversal order, until the
  // next query. `dir` need not be unit length. Never fails. Call after build().
  int allCrossings(const float origin[3], const float dir[3]);
  const KdCrossing* crossings() const { return m_Crossings.data(); }

  // The depth limit of a tree over n triangles: 2 + trunc(a * double(1.3f)) with a the
  // smallest a >= 2 with 2^a > n (a = 1 below two triangles), at least 16.
  static int maxDepthFor(int32_t n);

  int32_t triangleCount() const { return static_cast<int32_t>(m_Triangles.size()); }
  const KdTriangle& triangle(int32_t i) const { return m_Triangles[i]; }
  // The nodes; node 0 is the root. Empty before the first build().
  int32_t nodeCount() const { return static_cast<int32_t>(m_Nodes.size()); }
  const KdNode& node(int32_t i) const { return m_Nodes[i]; }
  // The triangles of a leaf: leaf.count indices into the store.
  const uint32_t* leafTriangles(const KdNode& leaf) const {
    return m_LeafTriangles.data() + leaf.tris;
  }
  int maxDepth() const { return m_MaxDepth; }
  float sceneMin(int axis) const { return m_SceneMin[axis]; }
  float sceneMax(int axis) const { return m_SceneMax[axis]; }

  // The single-precision Moller-Trumbore test against one triangle: writes tHit,
  // baryU and baryV of `tri` and returns whether the ray crosses it at t > 0.
  static inline bool crossTriangle(KdTriangle& tri, const float origin[3], const float dir[3]);

 private:
  // The traversal's copy of a node, 8 bytes so that the paths of neighbouring rays
  // stay in cache: inner nodes hold the split value and the right child's index (the
  // left child is the next node); leaves hold their triangle count and first entry.
  struct TraversalNode {
    union {
      float split;
      uint32_t count;
    };
    uint32_t bits;  // axis (3 for a leaf) in the low 2 bits, index or first entry above
  };
  static constexpr uint32_t kLeafBits = 3;

  struct StackEntry {
    int32_t node;    // -1 marks the end of the ray
    float point[3];  // where the ray enters `node`
    float t;
    int prev;
  };

  // Splits node `index`, whose triangles are `tris`, and its children recursively.
  void split(int32_t index, std::vector<KdTriangle*>& tris, int depth, int axis);
  void testLeaf(uint32_t first, uint32_t count, int32_t id);

  std::vector<KdTriangle> m_Triangles;
  std::vector<KdNode> m_Nodes;
  std::vector<TraversalNode> m_Traversal;
  std::vector<uint32_t> m_LeafTriangles;  // 4 bytes an entry to keep the lists short
  int m_MaxDepth = 16;
  float m_SceneMin[3];
  float m_SceneMax[3];

  // Query state.
  int32_t m_RayCounter = 0;
  float m_Origin[3], m_Dir[3], m_InvDir[3];
  StackEntry m_Stack[kStackSize];
  // Starts at 65535 records and grows when a ray crosses more triangles: the
  // sampling needs every crossing of a ray, so none may be dropped.
  std::vector<KdCrossing> m_Crossings;
};

inline bool KdTree::crossTriangle(KdTriangle& tri, const float o[3], const float d[3]) {
  static constexpr float kEpsilon = 1e-7f;
  tri.tHit = -1e37f;
  // p = dir x e2
  const float px = d[1] * tri.e2[2] - d[2] * tri.e2[1];
  const float py = d[2] * tri.e2[0] - d[0] * tri.e2[2];
  const float pz = d[0] * tri.e2[1] - d[1] * tri.e2[0];
  const float det = tri.e1[0] * px + tri.e1[1] * py + tri.e1[2] * pz;
  if (det > -kEpsilon && det < kEpsilon) return false;
  const float sx = o[0] - tri.p0[0];
  const float sy = o[1] - tri.p0[1];
  const float sz = o[2] - tri.p0[2];
  tri.baryU = (sx * px + sy * py + sz * pz) / det;
  if (tri.baryU < 0.0f || tri.baryU > 1.0f) return false;
  // q = s x e1
  const float qx = sy * tri.e1[2] - sz * tri.e1[1];
  const float qy = sz * tri.e1[0] - sx * tri.e1[2];
  const float qz = sx * tri.e1[1] - sy * tri.e1[0];
  tri.baryV = (d[0] * qx + d[1] * qy + d[2] * qz) / det;
  if (tri.baryV < 0.0f || tri.baryU + tri.baryV > 1.0f) return false;
  tri.tHit = (tri.e2[0] * qx + tri.e2[1] * qy + tri.e2[2] * qz) / det;
  return tri.tHit > 0.0f;
}
