/*
 * Turns lists of polygons into finished octrees and checks those trees against the samples and
 * cell geometry they came from. build() chains the helpers: sample() fills a cube of ray hits,
 * subdivided() grows a root from handRoot() over it, and the leaf passes then split, balance and
 * link the leaves. The stages hold plain pointers to each other, passes to root to cube to mesh,
 * so the earlier ones must live longer. The expect functions walk the result and recompute face
 * sets, coverage and neighbours rather than rely on what the passes report.
 */
#include "tests/octree/OctreeFixture.h"

#include <algorithm>
#include <functional>
#include <regex>

#include "gputree/CgPrograms.h"
#include "octree/Coverage.h"
#include "octree/FaceDirections.h"
#include "tests/support/CgPrograms.h"

namespace octreetest {

using Texel = CHrdwTree::Texel;

void ensureGpu() { testsupport::ensureCgPrograms(); }

// The cube keeps the raw mesh pointer. Both sit on the heap, so that pointer stays valid when the
// Sampled changes hands.
std::unique_ptr<Sampled> sample(const std::vector<CPolygon>& polygons, uint32_t maxres) {
  auto s = std::make_unique<Sampled>();
  s->mesh = std::make_unique<PolygonalMesh>(polygons);
  s->cube = std::make_unique<IntersectionCube>(s->mesh.get(), maxres);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  s->cube->computeIntersections();
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  return s;
}

HandTree handRoot(IntersectionCube& cube, int maxDepth) {
  // The GL context has to exist before the CHrdwTree is constructed.
  ensureGpu();
  HandTree t;
  testing::internal::CaptureStderr();
  t.gpu = std::make_unique<CHrdwTree>(maxDepth);
  testing::internal::GetCapturedStderr();
  // The root stores the address of the cube, so the caller must keep the cube alive as long as the
  // tree.
  t.root = std::make_unique<CPaintNode>(t.gpu->root(), 0, 0, 0, 0, &cube, maxDepth);
  return t;
}

HandTree subdivided(IntersectionCube& cube, int maxDepth, float minCoverage) {
  HandTree t = handRoot(cube, maxDepth);
  // googletest allows one capture per stream at a time; handRoot() has already ended its own by
  // now.
  testing::internal::CaptureStderr();
  t.foldovers = t.root->subdivide(0, 0, 0, minCoverage);
  testing::internal::GetCapturedStderr();
  return t;
}

Built build(const std::vector<CPolygon>& polygons, uint32_t maxres, int maxDepth,
            float minCoverage) {
  Built b;
  b.sampled = sample(polygons, maxres);
  b.hand = subdivided(*b.sampled->cube, maxDepth, minCoverage);
  b.passes = std::make_unique<LeafPasses>(b.root(), maxDepth, minCoverage);
  testing::internal::CaptureStderr();
  // The order matters. Both splitting passes run before merge(), because a link names a node and
  // slot, and a later split would turn that slot into a child. merge() also stops with a hard
  // assertion if a leaf has two same-faced leaves in front of it, which balancing prevents.
  b.report.boundarySplits = b.passes->splitBoundary();
  b.report.balanceSplits = b.passes->balance();
  b.report.links = b.passes->merge();
  b.err = testing::internal::GetCapturedStderr();
  return b;
}

namespace {

// Calls f(node) for every node of the subtree, parents first.
void forEachNode(CPaintNode* n, const std::function<void(CPaintNode*)>& f) {
  f(n);
  forEachSlot([&](int i, int j, int k) {
    if (CPaintNode* c = n->child(i, j, k)) forEachNode(c, f);
  });
}

std::vector<LeafRef> leavesOf(CPaintNode* root) {
  std::vector<LeafRef> leaves;
  root->collectLeaves(leaves);
  return leaves;
}

std::string where(const LeafRef& L) {
  const CBox b = cellBox(L);
  char text[160];
  std::snprintf(text, sizeof text, "leaf depth %d cell (%d,%d,%d) centre (%g,%g,%g) fid %d",
                L.depth, L.cell(0), L.cell(1), L.cell(2), b.center.x(), b.center.y(), b.center.z(),
                L.fid);
  return text;
}

}  // namespace

// These three accessors dereference L.node, so a result of leafAt() must be checked for null
// first.
CBox cellBox(const LeafRef& L) { return L.node->childBox(L.ijk[0], L.ijk[1], L.ijk[2]); }
int nodeDepth(const LeafRef& L) { return L.node->depth(); }
CPaintNode::LeafData& data(const LeafRef& L) {
  return L.node->leafData(L.ijk[0], L.ijk[1], L.ijk[2]);
}

std::vector<LeafRef> neighboursOf(CPaintNode* root, const LeafRef& L) {
  std::vector<LeafRef> found, result;
  // Searching with the leaf's own box also returns the leaf itself, which is dropped by node and
  // slot.
  root->collectLeavesInBox(cellBox(L), found);
  for (const LeafRef& N : found)
    if (!N.sameLeaf(L)) result.push_back(N);
  return result;
}

LeafRef leafAt(CPaintNode* root, double x, double y, double z) {
  const LeafRef found = root->findLeaf(CVertex(x, y, z));
  if (found.node == nullptr) return found;
  // Only the node and slot of the search result are used; leafRef() supplies the reference that is
  // returned.
  return found.node->leafRef(found.ijk[0], found.ijk[1], found.ijk[2]);
}

void expectMirrors(CPaintNode* root, bool freshColours) {
  const Texel empty(255, 255, 255, 1), fresh(0, 0, 0, 1);
  forEachNode(root, [&](CPaintNode* n) {
    CHrdwTree::hrdw_node* hw = n->hrdwNode();
    // A fatal failure leaves only this lambda, so the walk still goes on to the node's children.
    ASSERT_NE(hw, nullptr);
    EXPECT_EQ(hw->depth(), n->depth());
    forEachSlot([&](int i, int j, int k) {
      const std::string at = "node depth " + std::to_string(n->depth()) + " (" +
                             std::to_string(n->coord(0)) + "," + std::to_string(n->coord(1)) + "," +
                             std::to_string(n->coord(2)) + ") slot " +
                             std::to_string(CPaintNode::loc(i, j, k));
      const Texel t = hw->texel(i, j, k);
      if (CPaintNode* c = n->child(i, j, k)) {
        EXPECT_FALSE(n->isLeaf(i, j, k)) << at;
        EXPECT_EQ(hw->child(i, j, k), c->hrdwNode()) << at;
        EXPECT_EQ(t[3], 0) << at;
        EXPECT_EQ(c->depth(), n->depth() + 1) << at;
        const int ijk[3] = {i, j, k};
        // Each level doubles the coordinates and adds the slot bit: slot 1 under coordinate 1
        // gives 3.
        for (int a = 0; a < 3; ++a) EXPECT_EQ(c->coord(a), 2 * n->coord(a) + ijk[a]) << at;
      } else if (n->isLeaf(i, j, k)) {
        EXPECT_EQ(hw->child(i, j, k), nullptr) << at;
        EXPECT_EQ(t[3] % 2, 1) << at;
        // The empty texel has alpha 1, which is odd too, so parity alone would not tell a leaf
        // from an empty slot.
        EXPECT_NE(t, empty) << at;
        if (freshColours) {
          EXPECT_EQ(t, fresh) << at;
        }
      } else {
        EXPECT_EQ(hw->child(i, j, k), nullptr) << at;
        EXPECT_EQ(t, empty) << at;
      }
    });
  });
}

void expectLeafRecords(CPaintNode* root, const IntersectionCube& cube) {
  std::vector<RayHit> samples;
  for (const LeafRef& L : leavesOf(root)) {
    cube.collectSamples(cellBox(L), samples);
    EXPECT_FALSE(samples.empty()) << where(L);
    EXPECT_EQ(data(L).fid, faceSetOf(samples)) << where(L);
    // The coverage is recomputed from the same samples, so exact equality is expected. L.depth is
    // the depth of the cell, one more than that of its node.
    EXPECT_EQ(data(L).coverage, coverage(samples, cube.resolution(), L.depth)) << where(L);
    EXPECT_EQ(L.fid, data(L).fid) << where(L);
    EXPECT_LT(nodeDepth(L), L.node->maxDepth()) << where(L);
    if (data(L).foldover) {
      EXPECT_EQ(nodeDepth(L), L.node->maxDepth() - 1) << where(L);
    }
  }
}

void expectLinks(CPaintNode* root) {
  const std::vector<LeafRef> leaves = leavesOf(root);
  size_t linkedCount = 0, referenceCount = 0;
  for (const LeafRef& L : leaves) {
    const CPaintNode::LeafData& d = data(L);
    for (const LeafRef& R : d.referencedBy) {
      ++referenceCount;
      // Checked fatally first, so that data(R) is read only for a slot that is still a leaf.
      ASSERT_TRUE(R.node->isLeaf(R.ijk[0], R.ijk[1], R.ijk[2])) << where(L);
      EXPECT_TRUE(data(R).linked.sameLeaf(L)) << where(R) << " listed by " << where(L);
    }
    if (d.linked.node == nullptr) continue;
    ++linkedCount;
    const LeafRef& T = d.linked;
    ASSERT_TRUE(T.node->isLeaf(T.ijk[0], T.ijk[1], T.ijk[2])) << where(L);
    EXPECT_EQ(numFaces(d.fid), 1) << where(L);
    EXPECT_EQ(data(T).fid, d.fid) << where(L);
    EXPECT_TRUE(inFront(d.fid, cellBox(L), cellBox(T))) << where(L) << " -> " << where(T);
    EXPECT_EQ(std::count_if(data(T).referencedBy.begin(), data(T).referencedBy.end(),
                            [&](const LeafRef& R) { return R.sameLeaf(L); }),
              1)
        << where(L);
    // Follow the chain: it must end within as many steps as there are leaves.
    LeafRef at = L;
    size_t steps = 0;
    // The bound catches a loop that does not pass through L: with 3 leaves the walk stops at 4
    // steps and the assertion below fails. A loop through L is caught inside.
    while (data(at).linked.node != nullptr && steps <= leaves.size()) {
      at = data(at).linked;
      ++steps;
      ASSERT_FALSE(at.sameLeaf(L)) << "chain closes at " << where(L);
    }
    ASSERT_LE(steps, leaves.size()) << where(L);
    EXPECT_TRUE(L.node->master(L.ijk[0], L.ijk[1], L.ijk[2]).sameLeaf(at)) << where(L);
  }
  // Links are counted at their source and references at their target. A chain of three leaves adds
  // 2 to both.
  EXPECT_EQ(linkedCount, referenceCount);
}

void expectBalanced(CPaintNode* root) {
  for (const LeafRef& L : leavesOf(root)) {
    const uint8_t f = data(L).fid;
    if (numFaces(f) != 1) continue;
    for (const LeafRef& N : neighboursOf(root, L)) {
      // Each pair is tested from the leaf behind. Depths may differ where inFront() does not hold
      // or the face sets are unequal.
      if (data(N).fid == f && inFront(f, cellBox(L), cellBox(N))) {
        EXPECT_EQ(nodeDepth(L), nodeDepth(N)) << where(L) << " / " << where(N);
      }
    }
  }
}

void expectMerged(CPaintNode* root) {
  for (const LeafRef& L : leavesOf(root)) {
    const uint8_t f = data(L).fid;
    std::vector<LeafRef> front;
    bool sameFaces = true;
    for (const LeafRef& N : neighboursOf(root, L)) {
      if (!inFront(f, cellBox(L), cellBox(N))) continue;
      front.push_back(N);
      // One differing leaf in front rules out the link: a front leaf with set 5 (1 and 4) blocks a
      // back leaf with set 1.
      if (data(N).fid != f) sameFaces = false;
    }
    // sameFaces stays true when nothing lies in front, so emptiness is tested as well;
    // front.front() needs it too.
    if (sameFaces && !front.empty()) {
      EXPECT_EQ(front.size(), 1u) << where(L);
      EXPECT_TRUE(data(L).linked.sameLeaf(front.front())) << where(L);
    } else {
      EXPECT_EQ(data(L).linked.node, nullptr) << where(L);
    }
  }
}

std::string literal(const std::string& text) {
  std::string out;
  for (char c : text) {
    // One pass over the input, so added backslashes are not escaped again: "**ASSERT" becomes
    // "\*\*ASSERT".
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace octreetest
