#include "octree/CPaintNode.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "octree/Coverage.h"
#include "octree/FaceDirections.h"
#include "vantor/Errors/Errors.h"
#include "vantor/System/Parallel.h"
#include "vantor/System/Progress.h"

int32_t LeafRef::cell(int axis) const {
  return node == nullptr ? 0 : 2 * node->coord(axis) + ijk[axis];
}

bool LeafRef::operator<(const LeafRef& o) const {
  if (depth != o.depth) return depth < o.depth;
  for (int a = 0; a < 3; ++a)
    if (cell(a) != o.cell(a)) return cell(a) < o.cell(a);
  return false;
}

CPaintNode::CPaintNode(CHrdwTree::hrdw_node* gpuNode, int I, int J, int K, int depth,
                       IntersectionCube* cube, int maxDepth)
    : m_Coords{int16_t(I), int16_t(J), int16_t(K)},
      m_HrdwNode(gpuNode),
      m_iDepth(uint8_t(depth)),
      m_iMaxDepth(uint8_t(maxDepth)),
      m_Cube(cube) {}

CPaintNode::~CPaintNode() {
  forEachSlot([this](int i, int j, int k) {
    const int s = loc(i, j, k);
    if (m_Childs[s] != nullptr) {
      delete m_Childs[s];
      m_Childs[s] = nullptr;
      m_HrdwNode->deleteChild(i, j, k);
    }
    if (m_LeafData[s] != nullptr) {
      delete m_LeafData[s];
      m_LeafData[s] = nullptr;
    }
  });
}

CPaintNode::LeafData& CPaintNode::leafData(int i, int j, int k) const {
  VANTOR_ASSERT_TEXT(m_LeafData[loc(i, j, k)] != nullptr, "m_LeafData[LOC(i,j,k)]!=NULL");
  return *m_LeafData[loc(i, j, k)];
}

uint8_t CPaintNode::leafFid(int i, int j, int k) const {
  VANTOR_ASSERT_TEXT(m_Leaves[loc(i, j, k)], "m_Leaves[LOC(t[0],t[1],t[2])]");
  return leafData(i, j, k).fid;
}

LeafRef CPaintNode::leafRef(int i, int j, int k) {
  LeafRef r;
  r.fid = leafFid(i, j, k);
  r.depth = m_iDepth + 1;
  r.ijk[0] = i;
  r.ijk[1] = j;
  r.ijk[2] = k;
  r.node = this;
  return r;
}

int CPaintNode::numFacesUsed(int i, int j, int k) const { return numFaces(leafFid(i, j, k)); }

CBox CPaintNode::cellBox(const int coords[3], int depth) {
  const double size = 1.0 / double(1 << depth);
  return CBox(CVertex(coords[0] * size, coords[1] * size, coords[2] * size), CVertex(size, 0, 0),
              CVertex(0, size, 0), CVertex(0, 0, size));
}

CBox CPaintNode::nodeBox() const {
  const int coords[3] = {m_Coords[0], m_Coords[1], m_Coords[2]};
  return cellBox(coords, m_iDepth);
}

CPaintNode* CPaintNode::createChildNode(int i, int j, int k) {
  CHrdwTree::hrdw_node* gpuChild = m_HrdwNode->createChild(i, j, k);
  CPaintNode* c = new CPaintNode(gpuChild, 2 * m_Coords[0] + i, 2 * m_Coords[1] + j,
                                 2 * m_Coords[2] + k, m_iDepth + 1, m_Cube, m_iMaxDepth);
  m_Childs[loc(i, j, k)] = c;
  return c;
}

void CPaintNode::makeLeaf(int i, int j, int k, uint8_t fid, bool foldover, double cover) {
  LeafData* leaf = new LeafData();
  leaf->fid = fid;
  leaf->foldover = foldover;
  leaf->coverage = cover;
  m_LeafData[loc(i, j, k)] = leaf;
  m_Leaves[loc(i, j, k)] = true;
  m_HrdwNode->setLeafColor(i, j, k, 0, 0, 0, 0);
}

// The leaves a subdivision has made so far, by kind, against the number that can own
// tiles. A leaf facing several directions owns its tiles to the end: the later passes
// split and link single-direction leaves only. A single-direction leaf may be split,
// which only adds leaves, or linked into a chain that uses the tiles of its front
// leaf; a chain runs along one axis through disjoint cells no thinner than the
// deepest level, so it holds at most 2^maxDepth leaves. At least multi +
// ceil(single / 2^maxDepth) leaves own tiles in the end, whatever the passes do: once
// that is above the limit the build cannot succeed, and making more nodes and leaves
// would only cost time and memory.
struct CPaintNode::LeafCount {
  int64_t multi = 0, single = 0;
  int64_t chain;  // 2^maxDepth, the longest chain
  int limit;
  int foldovers = 0;  // leaves made with their foldover flag set

  void add(uint8_t fid) {
    ++(numFaces(fid) > 1 ? multi : single);
    if (multi + (single + chain - 1) / chain > limit) {
      failTooManyLeaves("[CPaintNode::subdivide]", multi + single, limit);
    }
  }
};

bool CPaintNode::planSlot(const IntersectionCube& cube, int maxDepth, float minCoverage,
                          const int coords[3], int depth, int i, int j, int k,
                          CellPlan::Slot& slot) {
  // The slot's crossings, counted by direction: all the decisions read of them.
  int maxPerRay[3] = {0, 0, 0};
  DirectionCounts counts;
  cube.countSamples(cellBox(coords, depth).childBox(i, j, k), counts, maxPerRay);
  if (counts.empty()) return false;

  const uint8_t fid = counts.faceSet();
  // The coverage goes into the leaf record; it decides here for several directions.
  const double leafCover = counts.coverage(cube.resolution(), depth + 1);
  const double cover = numFaces(fid) >= 2 ? leafCover : 1.0;
  // Foldover: more than two crossings on one ray of an axis the surface faces along.
  bool foldover = false;
  for (int a = 0; a < 3; ++a)
    if ((fid & (3 << (2 * a))) != 0 && maxPerRay[a] > 2) foldover = true;

  if (depth < maxDepth - 1 && (foldover || cover < double(minCoverage))) {
    slot.kind = CellPlan::kChild;
    slot.child = std::make_unique<CellPlan>();
    return true;
  }
  slot.kind = CellPlan::kLeaf;
  slot.fid = fid;
  slot.foldover = foldover;
  slot.cover = leafCover;
  return false;
}

void CPaintNode::planCell(const IntersectionCube& cube, int maxDepth, float minCoverage,
                          const PlanTask& task) {
  forEachSlot([&](int i, int j, int k) {
    CellPlan::Slot& slot = task.plan->slots[loc(i, j, k)];
    if (!planSlot(cube, maxDepth, minCoverage, task.coords, task.depth, i, j, k, slot)) return;
    planCell(cube, maxDepth, minCoverage, task.child(i, j, k));
  });
}

int CPaintNode::subdivide(int I, int J, int K, float minCoverage, int maxTiledLeaves,
                          unsigned threads) {
  LeafCount count;
  count.chain = int64_t{1} << m_iMaxDepth;
  count.limit = maxTiledLeaves;
  // The plan: the slots of the first two levels side by side on the threads, then the
  // subtrees below them, each on a thread.
  CellPlan plan;
  std::vector<PlanTask> nodes{PlanTask{&plan, {I, J, K}, m_iDepth}};
  const auto tick = [](int64_t) { Vantor::System::Spinner::tick(); };
  for (int level = 0; level < 2; ++level) {
    std::vector<PlanTask> next(8 * nodes.size());
    Vantor::System::parallelFor(
        int64_t(next.size()), threads,
        [&](int64_t item, unsigned) {
          const PlanTask& node = nodes[size_t(item) / 8];
          const int s = int(item % 8), i = s & 1, j = (s >> 1) & 1, k = s >> 2;
          CellPlan::Slot& slot = node.plan->slots[s];
          if (!planSlot(*m_Cube, m_iMaxDepth, minCoverage, node.coords, node.depth, i, j, k, slot))
            return;
          next[size_t(item)] = node.child(i, j, k);
        },
        tick);
    nodes.clear();
    for (const PlanTask& t : next)
      if (t.plan != nullptr) nodes.push_back(t);
  }
  Vantor::System::parallelFor(
      int64_t(nodes.size()), threads,
      [&](int64_t t, unsigned) { planCell(*m_Cube, m_iMaxDepth, minCoverage, nodes[size_t(t)]); },
      tick);
  // Every refined slot takes a box of the octree texture's pool.
  const CHrdwTree& gpu = *m_HrdwNode->tree();
  const int64_t pool = int64_t(CHrdwTree::kPoolSize) * CHrdwTree::kPoolSize * CHrdwTree::kPoolSize;
  const int64_t made = refinedSlots(plan), live = gpu.numNodes();
  if (live + made > pool) failTooManyNodes("[CPaintNode::subdivide]", live + made, pool);
  buildFromPlan(plan, count);
  return count.foldovers;
}

int64_t CPaintNode::refinedSlots(const CellPlan& plan) {
  int64_t n = 0;
  for (const CellPlan::Slot& slot : plan.slots)
    if (slot.kind == CellPlan::kChild) n += 1 + refinedSlots(*slot.child);
  return n;
}

void CPaintNode::buildFromPlan(CellPlan& plan, LeafCount& count) {
  Vantor::System::Spinner::tick();
  forEachSlot([&](int i, int j, int k) {
    CellPlan::Slot& slot = plan.slots[loc(i, j, k)];
    if (slot.kind == CellPlan::kEmpty) return;
    if (slot.kind == CellPlan::kChild) {
      CPaintNode* made = nullptr;
      try {
        made = createChildNode(i, j, k);
        made->buildFromPlan(*slot.child, count);
      } catch (const Vantor::Errors::Fatal&) {
        throw;
      } catch (...) {
        // The cell shows red in the GPU tree. Its GPU child, if one was made, goes
        // first: a slot holding a child cannot take a leaf colour.
        m_Childs[loc(i, j, k)] = nullptr;
        delete made;
        if (m_HrdwNode->child(i, j, k) != nullptr) m_HrdwNode->deleteChild(i, j, k);
        m_HrdwNode->setLeafColor(i, j, k, 255, 0, 0, 0);
        Vantor::Errors::fatal("[CPaintMode::subdivide - unknown]");
      }
      slot.child.reset();
      return;
    }
    makeLeaf(i, j, k, slot.fid, slot.foldover, slot.cover);
    if (slot.foldover) ++count.foldovers;
    count.add(slot.fid);
  });
}

CPaintNode* CPaintNode::splitLeaf(int i, int j, int k) {
  const int s = loc(i, j, k);
  VANTOR_ASSERT_TEXT(m_Leaves[s], "m_Leaves[LOC(i,j,k)]");
  VANTOR_ASSERT_TEXT(m_Childs[s] == nullptr, "m_Childs[LOC(i,j,k)] == NULL");
  VANTOR_ASSERT_TEXT(leafData(i, j, k).linked.node == nullptr,
                     "leafData(i,j,k).linked.node == NULL");
  VANTOR_ASSERT_TEXT(leafData(i, j, k).referencedBy.empty(),
                     "leafData(i,j,k).referencedBy.empty()");
  VANTOR_ASSERT_TEXT(m_iDepth < m_iMaxDepth - 1, "m_iDepth < m_iMaxDepth-1");

  delete m_LeafData[s];
  m_LeafData[s] = nullptr;
  m_Leaves[s] = false;
  m_HrdwNode->deleteLeaf(i, j, k);

  CPaintNode* c = createChildNode(i, j, k);
  forEachSlot([&](int a, int b, int d) {
    DirectionCounts counts;
    m_Cube->countSamples(c->childBox(a, b, d), counts);
    if (!counts.empty()) {
      c->makeLeaf(a, b, d, counts.faceSet(), false,
                  counts.coverage(m_Cube->resolution(), c->m_iDepth + 1));
    }
  });
  return c;
}

void CPaintNode::collectLeaves(std::vector<LeafRef>& out) {
  forEachSlot([&](int i, int j, int k) {
    if (m_Leaves[loc(i, j, k)]) out.push_back(leafRef(i, j, k));
    if (m_Childs[loc(i, j, k)] != nullptr) m_Childs[loc(i, j, k)]->collectLeaves(out);
  });
}

void CPaintNode::collectLeavesInBox(const CBox& box, std::vector<LeafRef>& out) {
  forEachSlot([&](int i, int j, int k) {
    CPaintNode* c = m_Childs[loc(i, j, k)];
    if (m_Leaves[loc(i, j, k)] && CBox::overlaps(childBox(i, j, k), box)) {
      out.push_back(leafRef(i, j, k));
    }
    if (c != nullptr && CBox::overlaps(c->nodeBox(), box)) c->collectLeavesInBox(box, out);
  });
}

namespace {

// Whether the closed cells (depth da, coordinates a) and (db, b) overlap or touch:
// their intervals on the finer depth's integer grid meet on every axis.
bool cellsTouch(int da, const int32_t a[3], int db, const int32_t b[3]) {
  const int d = std::max(da, db);
  for (int r = 0; r < 3; ++r) {
    const int64_t aLo = int64_t{a[r]} << (d - da), aHi = int64_t{a[r] + 1} << (d - da);
    const int64_t bLo = int64_t{b[r]} << (d - db), bHi = int64_t{b[r] + 1} << (d - db);
    if (aLo > bHi || bLo > aHi) return false;
  }
  return true;
}

}  // namespace

void CPaintNode::collectLeavesTouching(int depth, const int32_t cell[3],
                                       std::vector<LeafRef>& out) {
  forEachSlot([&](int i, int j, int k) {
    const int s = loc(i, j, k);
    CPaintNode* c = m_Childs[s];
    if (!m_Leaves[s] && c == nullptr) return;
    const int32_t slot[3] = {2 * m_Coords[0] + i, 2 * m_Coords[1] + j, 2 * m_Coords[2] + k};
    if (!cellsTouch(m_iDepth + 1, slot, depth, cell)) return;
    if (m_Leaves[s]) out.push_back(leafRef(i, j, k));
    if (c != nullptr) c->collectLeavesTouching(depth, cell, out);
  });
}

namespace {

// Whether the cube [lo, lo + edge]^3 (lo per axis) grown by `grow` on every side meets
// the closed ball of `radius` around `centre`.
bool grownCubeMeetsBall(const double lo[3], double edge, double grow, const double centre[3],
                        double radius) {
  double d2 = 0.0;
  for (int a = 0; a < 3; ++a) {
    const double below = (lo[a] - grow) - centre[a], above = centre[a] - (lo[a] + edge + grow);
    const double gap = std::max(0.0, std::max(below, above));
    d2 += gap * gap;
  }
  return d2 <= radius * radius;
}

}  // namespace

void CPaintNode::collectLeavesNearBall(const double centre[3], double radius, double growth,
                                       std::vector<LeafRef>& out) {
  // Slots at depth + 1 have edge h; the leaves below a child node have edge h / 2 at
  // most, so the child's cell grown by growth h / 2 holds all their grown cells.
  const double h = std::ldexp(1.0, -(m_iDepth + 1));
  forEachSlot([&](int i, int j, int k) {
    const int s = loc(i, j, k);
    CPaintNode* c = m_Childs[s];
    if (!m_Leaves[s] && c == nullptr) return;
    const double lo[3] = {(2 * m_Coords[0] + i) * h, (2 * m_Coords[1] + j) * h,
                          (2 * m_Coords[2] + k) * h};
    if (m_Leaves[s] && grownCubeMeetsBall(lo, h, growth * h, centre, radius))
      out.push_back(leafRef(i, j, k));
    if (c != nullptr && grownCubeMeetsBall(lo, h, growth * h / 2, centre, radius))
      c->collectLeavesNearBall(centre, radius, growth, out);
  });
}

namespace {

// Whether the child cell (i, j, k) of the node of depth `depth` at `coords` holds p,
// as childBox(i, j, k).contains(p) decides it. That box is a dyadic cube whose edges
// run along the axes: its local coordinate r is (p[r] - its low corner) times the
// power of two 2^(depth + 1), with the other two terms of the dot product exact
// zeros, so the same doubles come out without making the box.
bool slotHolds(const int16_t coords[3], int depth, int i, int j, int k, const CVertex& p) {
  const double size = 1.0 / double(1 << depth);
  const double inverse = 1.0 / (size * 0.5);
  const int ijk[3] = {i, j, k};
  for (int r = 0; r < 3; ++r) {
    const double lo = coords[r] * size + size * (0.5 * ijk[r]);
    const double local = (p[r] - lo) * inverse;
    if (local < CBox::kContainsLow || local > CBox::kContainsHigh) return false;
  }
  return true;
}

}  // namespace

CPaintNode* CPaintNode::findNode(const CVertex& p, int level) {
  CPaintNode* node = this;
  for (;;) {
    if (level >= 0) {
      VANTOR_ASSERT_TEXT(node->m_iDepth <= level, "m_iDepth<=level");
      if (level == node->m_iDepth) return node->nodeBox().contains(p) ? node : nullptr;
    }
    // The first slot in slot order whose box holds p.
    int found = -1;
    forEachSlot([&](int i, int j, int k) {
      if (found < 0 && slotHolds(node->m_Coords, node->m_iDepth, i, j, k, p)) found = loc(i, j, k);
    });
    if (found < 0) return nullptr;
    if (node->m_Childs[found] == nullptr) return node;
    node = node->m_Childs[found];
  }
}

LeafRef CPaintNode::findLeaf(const CVertex& p) {
  CPaintNode* n = findNode(p, -1);
  LeafRef result;
  if (n == nullptr) return result;
  bool done = false;
  forEachSlot([&](int i, int j, int k) {
    if (!done && n->m_Leaves[loc(i, j, k)] && slotHolds(n->m_Coords, n->m_iDepth, i, j, k, p)) {
      result.node = n;
      result.ijk[0] = i;
      result.ijk[1] = j;
      result.ijk[2] = k;
      done = true;
    }
  });
  return result;
}

void CPaintNode::countPerLevel(std::vector<LevelCount>& stats, int d) {
  if (stats.size() < size_t(d + 2)) stats.resize(d + 2);
  forEachSlot([&](int i, int j, int k) {
    if (m_Leaves[loc(i, j, k)]) ++stats[d + 1].leaves;
    if (CPaintNode* c = m_Childs[loc(i, j, k)]) {
      ++stats[d + 1].nodes;
      c->countPerLevel(stats, d + 1);
    }
  });
}

LeafRef CPaintNode::master(int i, int j, int k) {
  CPaintNode* m = this;
  int ijk[3] = {i, j, k};
  while (m->leafData(ijk[0], ijk[1], ijk[2]).linked.node != nullptr) {
    const LeafRef next = m->leafData(ijk[0], ijk[1], ijk[2]).linked;
    m = next.node;
    for (int a = 0; a < 3; ++a) ijk[a] = next.ijk[a];
    VANTOR_ASSERT_TEXT(!(m == this && ijk[0] == i && ijk[1] == j && ijk[2] == k),
                       "!(master == this && masterijk[0]==i && masterijk[1]==j && "
                       "masterijk[2]==k)");
  }
  return m->leafRef(ijk[0], ijk[1], ijk[2]);
}

void CPaintNode::draw() {
  glLineWidth(2.0f);
  forEachSlot([&](int i, int j, int k) {
    if (CPaintNode* c = m_Childs[loc(i, j, k)]) c->draw();
    if (m_Leaves[loc(i, j, k)]) {
      glColor3f(0.5019608f, 0.5019608f, 0.5019608f);
      childBox(i, j, k).draw();
    }
  });
}
