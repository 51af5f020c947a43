#include "octree/KdTree.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "vantor/Errors/Errors.h"
#include "vantor/System/Parallel.h"
#include "vantor/System/Progress.h"

namespace {

// Work done, for a window that follows the build.
void tick(int64_t) { Vantor::System::Progress::tick(); }

// Calls f(i) for every i of [0, count), in blocks shared out over `threads` threads.
template <class F>
void forEachBlock(size_t count, unsigned threads, F&& f) {
  constexpr size_t kBlock = 65536;
  Vantor::System::parallelFor(
      static_cast<int64_t>((count + kBlock - 1) / kBlock), threads,
      [&](int64_t block, unsigned) {
        const size_t first = static_cast<size_t>(block) * kBlock;
        const size_t end = std::min(count, first + kBlock);
        for (size_t i = first; i < end; ++i) f(i);
      },
      tick);
}

}  // namespace

KdTree::KdTree() { reset(); }

KdTree& KdTree::shared() {
  static KdTree tree;
  return tree;
}

void KdTree::reset() {
  std::vector<TraversalNode>().swap(m_Traversal);
  std::vector<KdTriangle>().swap(m_Triangles);
  std::vector<KdTestTriangle>().swap(m_Test);
  std::vector<uint32_t>().swap(m_LeafSlots);
  std::vector<uint32_t>().swap(m_SlotTriangle);
  std::vector<uint32_t>().swap(m_SlotOf);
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
  std::vector<uint16_t>().swap(m_Marks);
  std::vector<KdCrossing>().swap(m_Crossings);
}

namespace {

// The record of one triangle: positions as given, its edges, normals made unit, its box.
KdTriangle makeTriangle(const float p0[3], const float p1[3], const float p2[3], const float n0[3],
                        const float n1[3], const float n2[3]) {
  KdTriangle t{};
  float u0[3], u1[3], u2[3];
  KdTree::normalise(n0, u0);
  KdTree::normalise(n1, u1);
  KdTree::normalise(n2, u2);
  for (int a = 0; a < 3; ++a) {
    t.p0[a] = p0[a];
    t.p1[a] = p1[a];
    t.p2[a] = p2[a];
    t.e1[a] = p1[a] - p0[a];
    t.e2[a] = p2[a] - p0[a];
    t.nrm0[a] = u0[a];
    t.dNrm1[a] = u1[a] - u0[a];
    t.dNrm2[a] = u2[a] - u0[a];
    t.bmin[a] = std::fmin(p0[a], std::fmin(p1[a], p2[a]));
    t.bmax[a] = std::fmax(p0[a], std::fmax(p1[a], p2[a]));
  }
  return t;
}

}  // namespace

void KdTree::addTriangle(const float p0[3], const float p1[3], const float p2[3], const float n0[3],
                         const float n1[3], const float n2[3]) {
  // The store doubles (copying the records) when full.
  if (m_Triangles.size() == m_Triangles.capacity()) {
    m_Triangles.reserve(2 * m_Triangles.capacity());
  }
  m_Triangles.push_back(makeTriangle(p0, p1, p2, n0, n1, n2));
}

void KdTree::addTriangles(const TriangleSource& source, unsigned threads) {
  const size_t first = m_Triangles.size();
  const int32_t n = source.triangleCount();
  m_Triangles.resize(first + static_cast<size_t>(n));
  Vantor::System::Progress::tick();
  forEachBlock(static_cast<size_t>(n), threads, [&](size_t t) {
    float p[3][3], nrm[3][3];
    source.corners(static_cast<int32_t>(t), p, nrm);
    m_Triangles[first + t] = makeTriangle(p[0], p[1], p[2], nrm[0], nrm[1], nrm[2]);
  });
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

void KdTree::build(unsigned threads) {
  const int32_t n = triangleCount();
  m_Triangles.shrink_to_fit();
  std::vector<uint32_t> all(static_cast<size_t>(n));
  // Gather the records in store order, with their boxes side by side.
  m_Bounds.resize(static_cast<size_t>(n));
  forEachBlock(static_cast<size_t>(n), threads, [&](size_t i) {
    const KdTriangle& t = m_Triangles[i];
    for (int a = 0; a < 3; ++a) {
      m_Bounds[i].lo[a] = t.bmin[a];
      m_Bounds[i].hi[a] = t.bmax[a];
    }
    all[i] = static_cast<uint32_t>(i);
  });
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
    if (i % 65536 == 0) Vantor::System::Progress::tick();
  }
  m_MaxDepth = maxDepthFor(n);
  Box scene;
  for (int a = 0; a < 3; ++a) {
    scene.lo[a] = m_SceneMin[a];
    scene.hi[a] = m_SceneMax[a];
  }
  // The nodes near the root one by one, then the subtrees below them on the threads,
  // then every node copied once to its place in depth-first order.
  const unsigned workers = Vantor::System::threadCount(threads);
  const size_t most =
      workers == 1 ? all.size() : std::max(kParallelTriangles, all.size() / (8 * workers));
  std::vector<Step> steps;
  planSteps(steps, std::move(all), 0, 0, scene, most);
  Vantor::System::parallelFor(
      static_cast<int64_t>(steps.size()), workers,
      [&](int64_t i, unsigned) {
        Step& step = steps[static_cast<size_t>(i)];
        if (step.inner) return;
        split(step.built, step.tris, 0, step.tris.size(), step.depth, step.axis, step.box);
        std::vector<uint32_t>().swap(step.tris);
      },
      tick);
  std::vector<size_t> nodeAt(steps.size() + 1, 0), listAt(steps.size() + 1, 0);
  for (size_t i = 0; i < steps.size(); ++i) {
    nodeAt[i + 1] = nodeAt[i] + (steps[i].inner ? 1 : steps[i].built.nodes.size());
    listAt[i + 1] = listAt[i] + steps[i].built.leafTriangles.size();
  }
  // Indices and list entries must fit in the 30 bits of a traversal node.
  VANTOR_ASSERT(nodeAt.back() < (size_t{1} << 30) && listAt.back() < (size_t{1} << 30));
  m_Traversal.resize(nodeAt.back());
  Vantor::System::Progress::tick();
  std::vector<uint32_t> leafTriangles(listAt.back());
  Vantor::System::Progress::tick();
  Vantor::System::parallelFor(
      static_cast<int64_t>(steps.size()), workers, [&](int64_t i, unsigned) {
        Step& step = steps[static_cast<size_t>(i)];
        const uint32_t base = static_cast<uint32_t>(nodeAt[static_cast<size_t>(i)]);
        if (step.inner) {
          m_Traversal[base] = step.node;
          m_Traversal[base].bits |= static_cast<uint32_t>(nodeAt[step.right]) << 2;
          return;
        }
        const uint32_t listBase = static_cast<uint32_t>(listAt[static_cast<size_t>(i)]);
        for (size_t n = 0; n < step.built.nodes.size(); ++n) {
          TraversalNode node = step.built.nodes[n];
          node.bits += ((node.bits & 3) == kLeafBits ? listBase : base) << 2;
          m_Traversal[base + n] = node;
        }
        std::copy(step.built.leafTriangles.begin(), step.built.leafTriangles.end(),
                  leafTriangles.begin() + static_cast<std::ptrdiff_t>(listBase));
        step.built = Subtree();
      });
  std::vector<Box>().swap(m_Bounds);
  numberSlots(std::move(leafTriangles), threads);
}

KdNode KdTree::node(int32_t i) const {
  const TraversalNode& t = m_Traversal[static_cast<size_t>(i)];
  KdNode n;
  if ((t.bits & 3) == kLeafBits) {
    n.count = t.count;
    n.tris = t.bits >> 2;
  } else {
    n.axis = static_cast<int32_t>(t.bits & 3);
    n.split = t.split;
    n.left = i + 1;
    n.right = static_cast<int32_t>(t.bits >> 2);
  }
  return n;
}

void KdTree::numberSlots(std::vector<uint32_t>&& leafTriangles, unsigned threads) {
  const size_t n = m_Triangles.size();
  constexpr uint32_t kNone = ~uint32_t{0};
  m_SlotOf.assign(n, kNone);
  m_SlotTriangle.clear();
  m_SlotTriangle.reserve(n);
  // Leaves in node order, which is depth-first; a triangle in no leaf comes last.
  for (size_t i = 0; i < m_Traversal.size(); ++i) {
    if (i % 65536 == 0) Vantor::System::Progress::tick();
    const TraversalNode& node = m_Traversal[i];
    if ((node.bits & 3) != kLeafBits) continue;
    const uint32_t first = node.bits >> 2;
    for (uint32_t e = first; e < first + node.count; ++e) {
      const uint32_t t = leafTriangles[e];
      if (m_SlotOf[t] != kNone) continue;
      m_SlotOf[t] = static_cast<uint32_t>(m_SlotTriangle.size());
      m_SlotTriangle.push_back(t);
    }
  }
  for (uint32_t t = 0; t < n; ++t) {
    if (m_SlotOf[t] != kNone) continue;
    m_SlotOf[t] = static_cast<uint32_t>(m_SlotTriangle.size());
    m_SlotTriangle.push_back(t);
  }
  // The test records and the leaves' slot lists, in blocks over the threads.
  m_Test.resize(n);
  Vantor::System::Progress::tick();
  forEachBlock(n, threads, [&](size_t slot) {
    m_Test[slot] = testRecordOf(m_Triangles[m_SlotTriangle[slot]]);
  });
  m_LeafSlots = std::move(leafTriangles);
  forEachBlock(m_LeafSlots.size(), threads,
               [&](size_t e) { m_LeafSlots[e] = m_SlotOf[m_LeafSlots[e]]; });
}

namespace {

// Whether a node of `count` triangles splits into halves of `left` and `right`. A
// split that leaves nearly every triangle on both sides separates nothing: the
// triangles that reach across the node (long slivers) would be copied into every
// node below it down to the depth limit. Such a node stays a leaf.
bool separates(size_t count, size_t left, size_t right) {
  const double kept = KdTree::kSeparation * static_cast<double>(count);
  return static_cast<double>(left) < kept || static_cast<double>(right) < kept;
}

}  // namespace

void KdTree::gather(const uint32_t* tris, size_t count, const Box& box,
                    std::vector<uint32_t>& out) const {
  for (size_t e = 0; e < count; ++e) {
    const Box& b = m_Bounds[tris[e]];
    bool meets = true;
    for (int a = 0; a < 3; ++a) meets = meets && b.hi[a] >= box.lo[a] && b.lo[a] <= box.hi[a];
    if (meets) out.push_back(tris[e]);
  }
}

KdTree::Halves KdTree::halvesOf(const Box& box, int axis) {
  // The halves share the split value and keep the node's own ends: lo + ext can round
  // below the node's max and lose the triangles lying on it.
  const float lo = box.lo[axis];
  const float ext = box.hi[axis] - lo;
  Halves h{lo + ext * 0.5f, {box, box}};
  h.child[0].hi[axis] = h.mid;
  h.child[1].lo[axis] = h.mid;
  return h;
}

void KdTree::split(Subtree& out, std::vector<uint32_t>& lists, size_t first, size_t count,
                   int depth, int axis, const Box& box) const {
  const size_t index = out.nodes.size();
  out.nodes.push_back(TraversalNode{});
  if (count > kLeafSize && depth < m_MaxDepth) {
    const Halves halves = halvesOf(box, axis);
    const float mid = halves.mid;
    const Box* child = halves.child;
    // The halves go on top of the lists.
    const size_t top = lists.size();
    if (lists.capacity() < top + 2 * count) lists.reserve(std::max(top + 2 * count, 2 * top));
    gather(lists.data() + first, count, child[0], lists);
    const size_t left = lists.size() - top;
    gather(lists.data() + first, count, child[1], lists);
    const size_t right = lists.size() - top - left;
    if (separates(count, left, right)) {
      const int next = (axis + 1) % 3;
      // The left child follows its parent; the right one follows the left subtree.
      split(out, lists, top, left, depth + 1, next, child[0]);
      out.nodes[index].split = mid;
      out.nodes[index].bits =
          static_cast<uint32_t>(out.nodes.size()) << 2 | static_cast<uint32_t>(axis);
      split(out, lists, top + left, right, depth + 1, next, child[1]);
      lists.resize(top);
      return;
    }
    lists.resize(top);
  }
  // A leaf keeps its triangles in the leaf list.
  TraversalNode& leaf = out.nodes[index];
  leaf.count = static_cast<uint32_t>(count);
  leaf.bits = static_cast<uint32_t>(out.leafTriangles.size()) << 2 | kLeafBits;
  out.leafTriangles.insert(out.leafTriangles.end(),
                           lists.begin() + static_cast<std::ptrdiff_t>(first),
                           lists.begin() + static_cast<std::ptrdiff_t>(first + count));
}

void KdTree::planSteps(std::vector<Step>& steps, std::vector<uint32_t> tris, int depth, int axis,
                       const Box& box, size_t most) const {
  const size_t here = steps.size();
  steps.emplace_back();
  Vantor::System::Progress::tick();
  if (tris.size() > most && tris.size() > kLeafSize && depth < m_MaxDepth) {
    const Halves split = halvesOf(box, axis);
    std::vector<uint32_t> halves[2];
    for (int h = 0; h < 2; ++h) gather(tris.data(), tris.size(), split.child[h], halves[h]);
    if (separates(tris.size(), halves[0].size(), halves[1].size())) {
      std::vector<uint32_t>().swap(tris);
      steps[here].inner = true;
      steps[here].node.split = split.mid;
      steps[here].node.bits = static_cast<uint32_t>(axis);
      const int next = (axis + 1) % 3;
      planSteps(steps, std::move(halves[0]), depth + 1, next, split.child[0], most);
      steps[here].right = steps.size();
      planSteps(steps, std::move(halves[1]), depth + 1, next, split.child[1], most);
      return;
    }
  }
  // A subtree of its own (maybe a single leaf), built later.
  Step& step = steps[here];
  step.tris = std::move(tris);
  step.depth = depth;
  step.axis = axis;
  step.box = box;
}

void KdTree::Query::testLeaf(uint32_t first, uint32_t count, uint16_t id) {
  const uint32_t* slots = m_Tree->m_LeafSlots.data() + first;
  uint16_t* marks = m_Marks.data();
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t slot = slots[i];
    // Each triangle is tested once per query, however many leaves hold it.
    if (marks[slot] == id) continue;
    marks[slot] = id;
    m_Queue[m_Queued++] = slot;
    if (m_Queued == 4) testQueued();
  }
}

void KdTree::Query::testQueued() {
  if (m_Queued == 0) return;
  // The records as four lanes: p0, e1, e2 by component. A record is 9 floats: the
  // first eight come in two transposed blocks of four, the last one by itself.
  const KdTestTriangle* tests = m_Tree->m_Test.data();
  const float* r[4];
  for (int l = 0; l < 4; ++l) r[l] = tests[m_Queue[l < m_Queued ? l : 0]].p0;
  __m128 p0x = _mm_loadu_ps(r[0]), p0y = _mm_loadu_ps(r[1]), p0z = _mm_loadu_ps(r[2]),
         e1x = _mm_loadu_ps(r[3]);
  _MM_TRANSPOSE4_PS(p0x, p0y, p0z, e1x);
  __m128 e1y = _mm_loadu_ps(r[0] + 4), e1z = _mm_loadu_ps(r[1] + 4), e2x = _mm_loadu_ps(r[2] + 4),
         e2y = _mm_loadu_ps(r[3] + 4);
  _MM_TRANSPOSE4_PS(e1y, e1z, e2x, e2y);
  const __m128 e2z = _mm_setr_ps(r[0][8], r[1][8], r[2][8], r[3][8]);

  const __m128 dx = _mm_set1_ps(m_Dir[0]), dy = _mm_set1_ps(m_Dir[1]), dz = _mm_set1_ps(m_Dir[2]);
  const __m128 px = _mm_sub_ps(_mm_mul_ps(dy, e2z), _mm_mul_ps(dz, e2y));
  const __m128 py = _mm_sub_ps(_mm_mul_ps(dz, e2x), _mm_mul_ps(dx, e2z));
  const __m128 pz = _mm_sub_ps(_mm_mul_ps(dx, e2y), _mm_mul_ps(dy, e2x));
  const __m128 det =
      _mm_add_ps(_mm_add_ps(_mm_mul_ps(e1x, px), _mm_mul_ps(e1y, py)), _mm_mul_ps(e1z, pz));
  // Flat to the ray: det^2 < (kFlatness |e1| |e2|)^2, the threshold scaled by the edges.
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
  const __m128 e1e1 =
      _mm_add_ps(_mm_add_ps(_mm_mul_ps(e1x, e1x), _mm_mul_ps(e1y, e1y)), _mm_mul_ps(e1z, e1z));
  const __m128 e2e2 =
      _mm_add_ps(_mm_add_ps(_mm_mul_ps(e2x, e2x), _mm_mul_ps(e2y, e2y)), _mm_mul_ps(e2z, e2z));
  const __m128 flat = _mm_cmplt_ps(
      _mm_mul_ps(det, det), _mm_mul_ps(_mm_set1_ps(kFlatness * kFlatness), _mm_mul_ps(e1e1, e2e2)));
  const __m128 sx = _mm_sub_ps(_mm_set1_ps(m_Origin[0]), p0x);
  const __m128 sy = _mm_sub_ps(_mm_set1_ps(m_Origin[1]), p0y);
  const __m128 sz = _mm_sub_ps(_mm_set1_ps(m_Origin[2]), p0z);
  const __m128 u = _mm_div_ps(
      _mm_add_ps(_mm_add_ps(_mm_mul_ps(sx, px), _mm_mul_ps(sy, py)), _mm_mul_ps(sz, pz)), det);
  const __m128 qx = _mm_sub_ps(_mm_mul_ps(sy, e1z), _mm_mul_ps(sz, e1y));
  const __m128 qy = _mm_sub_ps(_mm_mul_ps(sz, e1x), _mm_mul_ps(sx, e1z));
  const __m128 qz = _mm_sub_ps(_mm_mul_ps(sx, e1y), _mm_mul_ps(sy, e1x));
  const __m128 v = _mm_div_ps(
      _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, qx), _mm_mul_ps(dy, qy)), _mm_mul_ps(dz, qz)), det);
  const __m128 t = _mm_div_ps(
      _mm_add_ps(_mm_add_ps(_mm_mul_ps(e2x, qx), _mm_mul_ps(e2y, qy)), _mm_mul_ps(e2z, qz)), det);
  const __m128 outside =
      _mm_or_ps(_mm_or_ps(_mm_cmplt_ps(u, zero), _mm_cmpgt_ps(u, one)),
                _mm_or_ps(_mm_cmplt_ps(v, zero), _mm_cmpgt_ps(_mm_add_ps(u, v), one)));
  const int crossed =
      _mm_movemask_ps(_mm_andnot_ps(_mm_or_ps(flat, outside), _mm_cmpgt_ps(t, zero)));
  if (crossed != 0) {
    float us[4], vs[4], ts[4];
    _mm_storeu_ps(us, u);
    _mm_storeu_ps(vs, v);
    _mm_storeu_ps(ts, t);
    for (int l = 0; l < m_Queued; ++l) {
      if (((crossed >> l) & 1) == 0) continue;
      const KdTriangle& tri = m_Tree->m_Triangles[m_Tree->m_SlotTriangle[m_Queue[l]]];
      m_Crossings.push_back(crossingOf(tri, KdHit{ts[l], us[l], vs[l]}, m_Origin, m_Dir));
    }
  }
  m_Queued = 0;
}

int KdTree::Query::allCrossings(const float origin[3], const float dir[3]) {
  m_Crossings.clear();
  const KdTree& tree = *m_Tree;
  if (tree.m_Traversal.empty()) return 0;
  // A new query identity; the marks are cleared when the tree's size changed and on
  // wrap-around, so that none matches.
  if (m_Marks.size() != tree.m_Triangles.size() ||
      m_RayCounter == std::numeric_limits<uint16_t>::max()) {
    m_Marks.assign(tree.m_Triangles.size(), 0);
    m_RayCounter = 0;
  }
  const uint16_t id = ++m_RayCounter;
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

  // A ray along one axis takes the traversal of its own.
  const int along = dir[0] != 0.0f   ? (dir[1] == 0.0f && dir[2] == 0.0f ? 0 : -1)
                    : dir[1] != 0.0f ? (dir[2] == 0.0f ? 1 : -1)
                                     : (dir[2] != 0.0f ? 2 : -1);
  if (along >= 0 && std::fabs(dir[along]) >= 0.001f) {
    const float first = tNear > 0.0f ? origin[along] + tNear * dir[along] : origin[along];
    traverseAlongAxis(along, first, origin[along] + tFar * dir[along], id);
    testQueued();
    return static_cast<int>(m_Crossings.size());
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
  testQueued();
  return static_cast<int>(m_Crossings.size());
}

void KdTree::Query::traverseAlongAxis(int axis, float entryPoint, float exitPoint, uint16_t id) {
  int entry = 0, exit = 1;
  m_AxisStack[entry] = AxisStackEntry{-1, entryPoint, -1};
  m_AxisStack[exit] = AxisStackEntry{-1, exitPoint, -1};
  const TraversalNode* nodes = m_Tree->m_Traversal.data();
  int32_t node = 0;
  while (node >= 0) {
    uint32_t bits = nodes[node].bits;
    while ((bits & 3) != kLeafBits) {
      const int a = static_cast<int>(bits & 3);
      const float s = nodes[node].split;
      const int32_t left = node + 1, right = static_cast<int32_t>(bits >> 2);
      if (a != axis) {
        // Entry and exit share the origin's coordinate on this axis.
        node = m_Origin[a] <= s ? left : right;
        bits = nodes[node].bits;
        continue;
      }
      int32_t farChild;
      if (m_AxisStack[entry].point <= s) {
        if (m_AxisStack[exit].point <= s) {
          node = left;
          bits = nodes[node].bits;
          continue;
        }
        farChild = right;
        node = left;
      } else {
        if (m_AxisStack[exit].point >= s) {
          node = right;
          bits = nodes[node].bits;
          continue;
        }
        farChild = left;
        node = right;
      }
      bits = nodes[node].bits;
      const int oldExit = exit;
      ++exit;
      if (exit == entry) ++exit;
      VANTOR_ASSERT(exit < kStackSize);
      m_AxisStack[exit] = AxisStackEntry{farChild, s, oldExit};
      // The far child is where the ray goes on after the near one.
      __builtin_prefetch(&nodes[farChild]);
    }
    testLeaf(bits >> 2, nodes[node].count, id);
    entry = exit;
    node = m_AxisStack[exit].node;
    exit = m_AxisStack[entry].prev;
  }
}
