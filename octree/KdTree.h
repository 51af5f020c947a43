#pragma once
// Single-precision kd-tree over the mesh triangles, answering "every crossing of this
// ray beyond its origin" for the ray sampling. Built once (reset, add triangles,
// build), then queried. The tree's own allCrossings() is one query at a time; a
// KdTree::Query holds the state of one more (marks, stack, crossing buffer), so that
// several threads query the one tree at once, each through its own Query.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "octree/TriangleSource.h"

// One triangle with what the tree build and the normal interpolation need.
struct KdTriangle {
  float p0[3], p1[3], p2[3];
  float e1[3], e2[3];  // p1 - p0, p2 - p0
  float nrm0[3];       // unit normal at p0
  float dNrm1[3];      // unit normal at p1 minus nrm0
  float dNrm2[3];      // unit normal at p2 minus nrm0
  float bmin[3], bmax[3];
};

// The crossing test's compact copy of a triangle, 36 bytes, in store order.
struct KdTestTriangle {
  float p0[3], e1[3], e2[3];
};

// The outcome of one crossing test: distance along the ray (-1e37 when the ray misses
// the triangle's plane) and barycentric coordinates along e1 and e2.
struct KdHit {
  float t, baryU, baryV;
};

// A tree node as KdTree::node() gives it; the nodes come in depth-first order (a
// node's left child follows it). Inner nodes split their box on `axis` at `split`,
// where the left child's box ends and the right child's starts, and hold no
// triangles; a leaf's triangles are `count` entries of the tree's leaf list from
// `tris`, each naming a triangle of the store.
struct KdNode {
  static constexpr int32_t kLeaf = 255;

  float split = 0.0f;
  uint32_t count = 0;
  uint32_t tris = 0;  // first entry in the leaf list
  int32_t left = -1;  // child node indices; -1 for a leaf
  int32_t right = -1;
  int32_t axis = kLeaf;  // 0, 1, 2 or kLeaf
};

// One crossing of a query ray.
struct KdCrossing {
  float point[3];   // origin + hit.t * dir
  float normal[3];  // interpolated vertex normal, unit length (zero if it had no length)
  KdHit hit;
  const KdTriangle* triangle;
};

class KdTree {
  struct StackEntry {
    int32_t node;    // -1 marks the end of the ray
    float point[3];  // where the ray enters `node`
    float t;
    int prev;
  };

 public:
  static constexpr int32_t kInitialCapacity = 65535;
  // The crossing records a query holds before its first ray: a ray crosses a few
  // surfaces, and every thread of the sampling has a buffer of its own.
  static constexpr int32_t kInitialCrossings = 256;
  static constexpr uint32_t kLeafSize = 6;
  static constexpr int kStackSize = 256;
  // A node is split only when one of its halves keeps less than this share of its
  // triangles.
  static constexpr double kSeparation = 0.9;

  // The state of one query at a time over a tree: each thread that queries the tree
  // at the same time as others needs its own. The tree must outlive it; a rebuild of
  // the tree between queries is allowed, a rebuild during one is not.
  class Query {
   public:
    explicit Query(const KdTree& tree);
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Finds every crossing beyond the origin (t > 0) of the ray origin + t*dir and
    // returns their number; they are in crossings(), in traversal order, until the
    // next query through this object. `dir` need not be unit length. Never fails.
    int allCrossings(const float origin[3], const float dir[3]);
    const KdCrossing* crossings() const { return m_Crossings.data(); }
    // Frees the marks and the crossings; the next query allocates them again.
    void release();

   private:
    // Queues the leaf's triangles not yet tested in this query, in list order; every
    // fourth one tests the queue.
    void testLeaf(uint32_t first, uint32_t count, uint16_t id);
    // Tests the queued triangles, four at a time with the operations of crossTriangle
    // in the same order (so with its results), and appends their crossings in queue
    // order.
    void testQueued();
    // The traversal of a ray along `axis` alone (the other direction components zero,
    // |dir[axis]| at least 0.001) entering the scene box at `entry` and leaving it at
    // `exit` on that axis: the leaves, and so the crossings, of the general traversal
    // in its order, with the points on the stack reduced to their `axis` coordinate,
    // since the other two stay the origin's.
    void traverseAlongAxis(int axis, float entry, float exit, uint16_t id);

    const KdTree* m_Tree;
    // The last query that tested each triangle, so that a triangle held by several
    // leaves is tested once per query.
    std::vector<uint16_t> m_Marks;
    uint16_t m_RayCounter = 0;
    float m_Origin[3], m_Dir[3], m_InvDir[3];
    StackEntry m_Stack[kStackSize];
    uint32_t m_Queue[4];  // slots waiting for their test
    int m_Queued = 0;
    struct AxisStackEntry {
      int32_t node;  // -1 marks the end of the ray
      float point;   // the axis coordinate where the ray enters `node`
      int prev;
    };
    AxisStackEntry m_AxisStack[kStackSize];
    // Starts at kInitialCrossings records and grows when a ray crosses more triangles: the
    // sampling needs every crossing of a ray, so none may be dropped.
    std::vector<KdCrossing> m_Crossings;
  };

  // An empty, reset tree.
  KdTree();
  KdTree(const KdTree&) = delete;
  KdTree& operator=(const KdTree&) = delete;

  // The one tree of the process, used by PolygonalMesh.
  static KdTree& shared();

  // Drops the tree and every triangle; the store capacity returns to 65535 records.
  void reset();
  // Drops the tree, every triangle and the own query's buffers, keeping no memory: an
  // empty tree that no ray crosses until the next reset, additions and build.
  void release();

  // Appends a triangle: positions as given, each normal scaled to unit length in
  // single precision (a zero normal stays zero). The store doubles when full.
  // Triangles added after build() are not in the tree until the next build().
  void addTriangle(const float p0[3], const float p1[3], const float p2[3], const float n0[3],
                   const float n1[3], const float n2[3]);

  // Appends the triangles of `source` in its order, as addTriangle() would one by
  // one, filling the records on `threads` threads (0: one per core).
  void addTriangles(const TriangleSource& source, unsigned threads = 0);

  // Builds the tree over all added triangles on `threads`
  // threads (0: one per core): the nodes near the root one by one, down to subtrees of
  // at most max(kParallelTriangles, n / (8 threads)) triangles, which are built side
  // by side. The nodes, their order and their triangle lists are those of one thread.
  void build(unsigned threads = 0);
  static constexpr size_t kParallelTriangles = 32768;

  // Query::allCrossings through the tree's own query state: one caller at a time.
  int allCrossings(const float origin[3], const float dir[3]) {
    return m_Query.allCrossings(origin, dir);
  }
  const KdCrossing* crossings() const { return m_Query.crossings(); }

  // The depth limit of a tree over n triangles: 2 + trunc(a * double(1.3f)) with a the
  // smallest a >= 2 with 2^a > n (a = 1 below two triangles), at least 16.
  static int maxDepthFor(int32_t n);

  int32_t triangleCount() const { return static_cast<int32_t>(m_Triangles.size()); }
  const KdTriangle& triangle(int32_t i) const { return m_Triangles[i]; }
  // The test record of triangle i; valid after build().
  const KdTestTriangle& testTriangle(int32_t i) const { return m_Test[m_SlotOf[i]]; }
  // The nodes; node 0 is the root. Empty before the first build().
  int32_t nodeCount() const { return static_cast<int32_t>(m_Traversal.size()); }
  // Node i, 0 <= i < nodeCount(), unchecked.
  KdNode node(int32_t i) const;
  // Triangle e (0 <= e < leaf.count) of a leaf: its index in the store.
  uint32_t leafTriangle(const KdNode& leaf, uint32_t e) const {
    return m_SlotTriangle[m_LeafSlots[leaf.tris + e]];
  }
  int maxDepth() const { return m_MaxDepth; }
  float sceneMin(int axis) const { return m_SceneMin[axis]; }
  float sceneMax(int axis) const { return m_SceneMax[axis]; }

  // A ray is flat to a triangle (no crossing) when the determinant of the test, the
  // volume e1 . (dir x e2) with a unit dir, is below kFlatness |e1| |e2|: the sine of
  // the angle between the ray and the triangle's plane times the sine of the angle
  // between its edges. The threshold follows the triangle's size, so that small
  // triangles of large meshes are not lost (a fixed 1e-7 dropped every triangle
  // whose edges multiply to less than about 1e-7).
  static constexpr float kFlatness = 1e-6f;

  // The single-precision Moller-Trumbore test against one triangle: writes what it
  // found to `hit` (t stays -1e37 when the ray misses the plane or the triangle
  // before t is computed) and returns whether the ray crosses it at t > 0.
  static inline bool crossTriangle(const KdTestTriangle& tri, const float origin[3],
                                   const float dir[3], KdHit& hit);
  // The crossing of the ray with `tri` that the test found: the point origin + t * dir
  // and the vertex normals interpolated at the hit, made unit length.
  static inline KdCrossing crossingOf(const KdTriangle& tri, const KdHit& hit,
                                      const float origin[3], const float dir[3]);
  // Scales v to unit length in single precision; a zero vector stays zero, so a
  // normal without length shows up as such instead of as NaN.
  static void normalise(const float v[3], float out[3]) {
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const float inv = len > 0.0f ? 1.0f / len : 1.0f;
    for (int a = 0; a < 3; ++a) out[a] = v[a] * inv;
  }
  // The test record of a triangle record: its first corner and its two edges.
  static KdTestTriangle testRecordOf(const KdTriangle& tri) {
    KdTestTriangle test;
    for (int a = 0; a < 3; ++a) {
      test.p0[a] = tri.p0[a];
      test.e1[a] = tri.e1[a];
      test.e2[a] = tri.e2[a];
    }
    return test;
  }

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

  struct Box {
    float lo[3], hi[3];
  };
  // Nodes in depth-first order with their leaf list; child and list indices count
  // from the start of its own arrays.
  struct Subtree {
    std::vector<TraversalNode> nodes;
    std::vector<uint32_t> leafTriangles;
  };
  // One step of the depth-first order of the nodes near the root: an inner node whose
  // right child starts at step `right`, or the subtree of a list built on its own.
  struct Step {
    bool inner = false;
    TraversalNode node;
    size_t right = 0;
    std::vector<uint32_t> tris;
    int depth = 0, axis = 0;
    Box box;
    Subtree built;
  };
  // The split value of a node's box on `axis` and its children's boxes.
  struct Halves {
    float mid;
    Box child[2];
  };
  static Halves halvesOf(const Box& box, int axis);
  // Appends to `out` every triangle of tris[0, count) whose box meets the closed box
  // `box`, in their order.
  void gather(const uint32_t* tris, size_t count, const Box& box, std::vector<uint32_t>& out) const;
  // Appends the node of the triangles lists[first, first + count) (store indices)
  // with box `box`, and its children recursively, to `out`. The children's lists go
  // on top of `lists` while they are built (and off again after).
  void split(Subtree& out, std::vector<uint32_t>& lists, size_t first, size_t count, int depth,
             int axis, const Box& box) const;
  // Appends the steps of the node of `tris` near the root to `steps`: its subtree on
  // its own once it holds at most `most` triangles, else the node and its children's
  // steps.
  void planSteps(std::vector<Step>& steps, std::vector<uint32_t> tris, int depth, int axis,
                 const Box& box, size_t most) const;

  // Numbers the test slots in the order the leaves first hold their triangles and
  // fills the test records, turns `leafTriangles` (the leaves' lists of triangles, in
  // node order) into the slot lists of the leaves and fills the maps between slots
  // and triangles.
  void numberSlots(std::vector<uint32_t>&& leafTriangles, unsigned threads);

  std::vector<KdTriangle> m_Triangles;
  // The triangles' boxes, side by side for the build, empty otherwise.
  std::vector<Box> m_Bounds;
  // What the traversal reads. The test records sit in slots numbered in depth-first
  // leaf order, so that one leaf's records and marks, and those of the leaves next to
  // it, lie close together; the leaves' lists hold slots, in the order of their
  // triangles.
  std::vector<TraversalNode> m_Traversal;
  std::vector<KdTestTriangle> m_Test;
  std::vector<uint32_t> m_LeafSlots;
  std::vector<uint32_t> m_SlotTriangle;  // slot -> triangle
  std::vector<uint32_t> m_SlotOf;        // triangle -> slot
  int m_MaxDepth = 16;
  float m_SceneMin[3];
  float m_SceneMax[3];
  Query m_Query{*this};
};

inline KdCrossing KdTree::crossingOf(const KdTriangle& tri, const KdHit& hit, const float origin[3],
                                     const float dir[3]) {
  KdCrossing c;
  c.hit = hit;
  float n[3];
  for (int a = 0; a < 3; ++a) {
    c.point[a] = origin[a] + hit.t * dir[a];
    n[a] = tri.nrm0[a] + hit.baryU * tri.dNrm1[a] + hit.baryV * tri.dNrm2[a];
  }
  normalise(n, c.normal);
  c.triangle = &tri;
  return c;
}

inline bool KdTree::crossTriangle(const KdTestTriangle& tri, const float o[3], const float d[3],
                                  KdHit& hit) {
  hit.t = -1e37f;
  // p = dir x e2
  const float px = d[1] * tri.e2[2] - d[2] * tri.e2[1];
  const float py = d[2] * tri.e2[0] - d[0] * tri.e2[2];
  const float pz = d[0] * tri.e2[1] - d[1] * tri.e2[0];
  const float det = tri.e1[0] * px + tri.e1[1] * py + tri.e1[2] * pz;
  // Flat to the ray: |det| below kFlatness |e1| |e2|, compared squared.
  const float e1e1 = tri.e1[0] * tri.e1[0] + tri.e1[1] * tri.e1[1] + tri.e1[2] * tri.e1[2];
  const float e2e2 = tri.e2[0] * tri.e2[0] + tri.e2[1] * tri.e2[1] + tri.e2[2] * tri.e2[2];
  if (det * det < kFlatness * kFlatness * (e1e1 * e2e2)) return false;
  const float sx = o[0] - tri.p0[0];
  const float sy = o[1] - tri.p0[1];
  const float sz = o[2] - tri.p0[2];
  hit.baryU = (sx * px + sy * py + sz * pz) / det;
  if (hit.baryU < 0.0f || hit.baryU > 1.0f) return false;
  // q = s x e1
  const float qx = sy * tri.e1[2] - sz * tri.e1[1];
  const float qy = sz * tri.e1[0] - sx * tri.e1[2];
  const float qz = sx * tri.e1[1] - sy * tri.e1[0];
  hit.baryV = (d[0] * qx + d[1] * qy + d[2] * qz) / det;
  if (hit.baryV < 0.0f || hit.baryU + hit.baryV > 1.0f) return false;
  hit.t = (tri.e2[0] * qx + tri.e2[1] * qy + tri.e2[2] * qz) / det;
  return hit.t > 0.0f;
}
