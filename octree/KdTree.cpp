#include "octree/KdTree.h"

#include <cmath>
#include <limits>

#include "vantor/Errors/Errors.h"

namespace {

// Scales v to unit length in single precision; a zero vector stays zero, so a
// normal without length shows up as such instead of as NaN.
void normalise(const float v[3], float out[3]) {
  const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  const float inv = len > 0.0f ? 1.0f / len : 1.0f;
  for (int a = 0; a < 3; ++a) out[a] = v[a] * inv;
}

}  // namespace

KdTree::KdTree() { reset(); }

KdTree& KdTree::shared() {
  static KdTree tree;
  return tree;
}

void KdTree::reset() {
  std::vector<KdNode>().swap(m_Nodes);
  std::vector<TraversalNode>().swap(m_Traversal);
  std::vector<uint32_t>().swap(m_LeafTriangles);
  std::vector<KdTriangle>().swap(m_Triangles);
  std::vector<KdTestTriangle>().swap(m_Test);
  m_Triangles.reserve(kInitialCapacity);
  m_MaxDepth = maxDepthFor(0);
  for (int a = 0; a < 3; ++a) {
    m_SceneMin[a] = 1e37f;
    m_SceneMax[a] = -1e37f;
  }
}

void KdTree::release() {
  reset();
  std::vector<KdTriangle>().swap(m_Triangles);
  m_Query.release();
}

KdTree::Query::Query(const KdTree& tree) : m_Tree(&tree) { m_Crossings.reserve(kInitialCrossings); }

void KdTree::Query::release() {
  std::vector<int32_t>().swap(m_Marks);
  std::vector<KdCrossing>().swap(m_Crossings);
}

void KdTree::addTriangle(const float p0[3], const float p1[3], const float p2[3], const float n0[3],
                         const float n1[3], const float n2[3]) {
  // The store doubles (copying the records) when full.
  if (m_Triangles.size() == m_Triangles.capacity()) {
    m_Triangles.reserve(2 * m_Triangles.capacity());
  }
  KdTriangle t{};
  float u0[3], u1[3], u2[3];
  normalise(n0, u0);
  normalise(n1, u1);
  normalise(n2, u2);
  for (int a = 0; a < 3; ++a) {
    t.p0[a] = p0[a];
    t.p1[a] = p1[a];
    t.p2[a] = p2[a];
    t.nrm0[a] = u0[a];
    t.dNrm1[a] = u1[a] - u0[a];
    t.dNrm2[a] = u2[a] - u0[a];
    t.bmin[a] = std::fmin(p0[a], std::fmin(p1[a], p2[a]));
    t.bmax[a] = std::fmax(p0[a], std::fmax(p1[a], p2[a]));
  }
  m_Triangles.push_back(t);
}

int KdTree::maxDepthFor(int32_t n) {
  int a = 1;
  if (n >= 2) {
    a = 2;
    while (a < 62 && (int64_t{1} << a) <= n) ++a;
  }
  // The single-precision 1.3 (1.2999999523162842) times a in double precision: a = 10
  // gives 12 where a product rounded to float would give 13.
  const int depth = 2 + static_cast<int>(a * static_cast<double>(1.3f));
  return depth < 16 ? 16 : depth;
}

void KdTree::build() {
  const int32_t n = triangleCount();
  std::vector<KdTriangle*> all(static_cast<size_t>(n));
  m_Test.resize(static_cast<size_t>(n));
  // Finish the records and the test copies and gather them in store order.
  for (int32_t i = 0; i < n; ++i) {
    KdTriangle& t = m_Triangles[i];
    KdTestTriangle& test = m_Test[i];
    for (int a = 0; a < 3; ++a) {
      t.e1[a] = t.p1[a] - t.p0[a];
      t.e2[a] = t.p2[a] - t.p0[a];
      test.p0[a] = t.p0[a];
      test.e1[a] = t.e1[a];
      test.e2[a] = t.e2[a];
    }
    all[i] = &t;
  }
  // Scene box.
  for (int a = 0; a < 3; ++a) {
    m_SceneMin[a] = 1e37f;
    m_SceneMax[a] = -1e37f;
  }
  for (int32_t i = 0; i < n; ++i) {
    for (int a = 0; a < 3; ++a) {
      m_SceneMin[a] = std::fmin(m_SceneMin[a], m_Triangles[i].bmin[a]);
      m_SceneMax[a] = std::fmax(m_SceneMax[a], m_Triangles[i].bmax[a]);
    }
  }
  m_MaxDepth = maxDepthFor(n);
  m_Nodes.clear();
  m_LeafTriangles.clear();
  KdNode root;
  for (int a = 0; a < 3; ++a) {
    root.bmin[a] = m_SceneMin[a];
    root.bmax[a] = m_SceneMax[a];
  }
  m_Nodes.push_back(root);
  split(0, all, 0, 0);

  // The compact copy for the traversal; leaf lists and indices must fit in 30 bits.
  VANTOR_ASSERT(m_Nodes.size() < (size_t{1} << 30) && m_LeafTriangles.size() < (size_t{1} << 30));
  m_Traversal.resize(m_Nodes.size());
  for (size_t i = 0; i < m_Nodes.size(); ++i) {
    const KdNode& n = m_Nodes[i];
    TraversalNode& t = m_Traversal[i];
    if (n.axis == KdNode::kLeaf) {
      t.count = n.count;
      t.bits = n.tris << 2 | kLeafBits;
    } else {
      VANTOR_ASSERT(n.left == static_cast<int32_t>(i) + 1);
      t.split = m_Nodes[n.left].bmax[n.axis];
      t.bits = static_cast<uint32_t>(n.right) << 2 | static_cast<uint32_t>(n.axis);
    }
  }
}

void KdTree::split(int32_t index, std::vector<KdTriangle*>& tris, int depth, int axis) {
  if (tris.size() > kLeafSize && depth < m_MaxDepth) {
    const KdNode parent = m_Nodes[index];
    const float lo = parent.bmin[axis];
    const float ext = parent.bmax[axis] - lo;
    KdNode child[2];
    std::vector<KdTriangle*> halves[2];
    for (int h = 0; h < 2; ++h) {
      // The node's box with the interval on `axis` halved.
      child[h] = KdNode();
      for (int a = 0; a < 3; ++a) {
        child[h].bmin[a] = parent.bmin[a];
        child[h].bmax[a] = parent.bmax[a];
      }
      // The halves share the split value and keep the node's own ends: lo + ext can
      // round below the node's max and lose the triangles lying on it.
      const float mid = lo + ext * 0.5f;
      child[h].bmin[axis] = h == 0 ? lo : mid;
      child[h].bmax[axis] = h == 0 ? mid : parent.bmax[axis];
      // Every triangle whose box meets the child's closed box, in the node's order.
      for (KdTriangle* t : tris) {
        bool meets = true;
        for (int a = 0; a < 3; ++a) {
          meets = meets && t->bmax[a] >= child[h].bmin[a] && t->bmin[a] <= child[h].bmax[a];
        }
        if (meets) halves[h].push_back(t);
      }
    }
    // A split that leaves nearly every triangle on both sides separates nothing: the
    // triangles that reach across the node (long slivers) would be copied into every
    // node below it down to the depth limit. Such a node stays a leaf.
    const double kept = kSeparation * static_cast<double>(tris.size());
    if (static_cast<double>(halves[0].size()) < kept ||
        static_cast<double>(halves[1].size()) < kept) {
      m_Nodes[index].axis = axis;
      std::vector<KdTriangle*>().swap(tris);
      for (int h = 0; h < 2; ++h) {
        // The left child follows its parent; the right one follows the left subtree.
        const int32_t c = static_cast<int32_t>(m_Nodes.size());
        m_Nodes.push_back(child[h]);
        (h == 0 ? m_Nodes[index].left : m_Nodes[index].right) = c;
        split(c, halves[h], depth + 1, (axis + 1) % 3);
        std::vector<KdTriangle*>().swap(halves[h]);
      }
      return;
    }
  }
  // A leaf keeps its triangles in the leaf list.
  KdNode& leaf = m_Nodes[index];
  leaf.axis = KdNode::kLeaf;
  leaf.count = static_cast<uint32_t>(tris.size());
  leaf.tris = static_cast<uint32_t>(m_LeafTriangles.size());
  for (const KdTriangle* t : tris)
    m_LeafTriangles.push_back(static_cast<uint32_t>(t - m_Triangles.data()));
}

void KdTree::Query::testLeaf(uint32_t first, uint32_t count, int32_t id) {
  const uint32_t* tris = m_Tree->m_LeafTriangles.data() + first;
  const KdTestTriangle* tests = m_Tree->m_Test.data();
  int32_t* marks = m_Marks.data();
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t index = tris[i];
    // Each triangle is tested once per query, however many leaves hold it.
    if (marks[index] == id) continue;
    marks[index] = id;
    KdHit hit;
    if (!crossTriangle(tests[index], m_Origin, m_Dir, hit)) continue;
    const KdTriangle& tri = m_Tree->m_Triangles[index];
    KdCrossing c;
    float n[3];
    for (int a = 0; a < 3; ++a) {
      c.point[a] = m_Origin[a] + hit.t * m_Dir[a];
      n[a] = tri.nrm0[a] + hit.baryU * tri.dNrm1[a] + hit.baryV * tri.dNrm2[a];
    }
    normalise(n, c.normal);
    c.hit = hit;
    c.triangle = &tri;
    m_Crossings.push_back(c);
  }
}

int KdTree::Query::allCrossings(const float origin[3], const float dir[3]) {
  m_Crossings.clear();
  const KdTree& tree = *m_Tree;
  if (tree.m_Nodes.empty()) return 0;
  // A new query identity; the marks are cleared when the tree's size changed and on
  // wrap-around, so that none matches.
  if (m_Marks.size() != tree.m_Triangles.size() ||
      m_RayCounter == std::numeric_limits<int32_t>::max()) {
    m_Marks.assign(tree.m_Triangles.size(), -1);
    m_RayCounter = 0;
  }
  const int32_t id = ++m_RayCounter;
  const float* sceneMin = tree.m_SceneMin;
  const float* sceneMax = tree.m_SceneMax;
  for (int a = 0; a < 3; ++a) {
    m_Origin[a] = origin[a];
    m_Dir[a] = dir[a];
    m_InvDir[a] = 1.0f / dir[a];
  }

  // Clip the ray against the scene box.
  float tNear = -1e38f, tFar = 1e38f;
  for (int a = 0; a < 3; ++a) {
    if (std::fabs(dir[a]) < 0.001f) {
      // A ray along a side of the scene box still meets the triangles on that side.
      if (origin[a] < sceneMin[a] || origin[a] > sceneMax[a]) return 0;
      continue;
    }
    const float t0 = (sceneMin[a] - origin[a]) / dir[a];
    const float t1 = (sceneMax[a] - origin[a]) / dir[a];
    const float lo = std::fmin(t0, t1), hi = std::fmax(t0, t1);
    if (hi < 0.0f) return 0;
    if (lo > tNear) tNear = lo;
    if (hi < tFar) tFar = hi;
  }

  // Entry and exit points.
  int entry = 0, exit = 1;
  StackEntry& en = m_Stack[entry];
  en.node = -1;
  en.prev = -1;
  if (tNear > 0.0f) {
    en.t = tNear;
    for (int a = 0; a < 3; ++a) en.point[a] = origin[a] + tNear * dir[a];
  } else {
    en.t = 0.0f;
    for (int a = 0; a < 3; ++a) en.point[a] = origin[a];
  }
  StackEntry& ex = m_Stack[exit];
  ex.node = -1;
  ex.prev = -1;
  ex.t = tFar;
  for (int a = 0; a < 3; ++a) ex.point[a] = origin[a] + tFar * dir[a];

  // Traverse front to back, with the far children kept on the stack as exit points.
  const TraversalNode* nodes = tree.m_Traversal.data();
  int32_t node = 0;
  while (node >= 0) {
    while ((nodes[node].bits & 3) != kLeafBits) {
      const TraversalNode& inner = nodes[node];
      const int axis = static_cast<int>(inner.bits & 3);
      const float s = inner.split;
      const int32_t left = node + 1, right = static_cast<int32_t>(inner.bits >> 2);
      int32_t farChild;
      if (m_Stack[entry].point[axis] <= s) {
        if (m_Stack[exit].point[axis] <= s) {
          node = left;
          continue;
        }
        farChild = right;
        node = left;
      } else {
        if (m_Stack[exit].point[axis] >= s) {
          node = right;
          continue;
        }
        farChild = left;
        node = right;
      }
      const float t = (s - origin[axis]) * m_InvDir[axis];
      const int oldExit = exit;
      ++exit;
      if (exit == entry) ++exit;
      VANTOR_ASSERT(exit < kStackSize);
      StackEntry& e = m_Stack[exit];
      e.node = farChild;
      e.t = t;
      e.prev = oldExit;
      const int next = (axis + 1) % 3, prev = (axis + 2) % 3;
      e.point[axis] = s;
      e.point[next] = origin[next] + t * dir[next];
      e.point[prev] = origin[prev] + t * dir[prev];
    }
    testLeaf(nodes[node].bits >> 2, nodes[node].count, id);
    // Continue at the exit entry's node; its previous entry becomes the exit.
    entry = exit;
    node = m_Stack[exit].node;
    exit = m_Stack[entry].prev;
  }
  return static_cast<int>(m_Crossings.size());
}
