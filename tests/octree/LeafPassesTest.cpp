// The leaf passes on crafted surfaces: the boundary rule, balancing, merging.
//
// The surfaces are axis-parallel rectangles placed off the ray grid lines, so every
// count below follows from the rectangles' extents. A small +Y "refiner" rectangle
// beside a +X sheet makes the cell they share face two ways with little coverage,
// which forces the subdivision to refine it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "octree/Coverage.h"
#include "octree/FaceDirections.h"
#include "tests/octree/OctreeFixture.h"
#include "tests/octree/TestMeshes.h"

using namespace octreetest;
using testmeshes::addPatch;

namespace {

// Rectangles: +X sheets run over (y, z), +Y sheets over (z, x), +Z sheets over (x, y).
void xSheet(std::vector<CPolygon>& m, double x, double y0, double y1, double z0, double z1) {
  addPatch(m, 0, +1, x, y0, y1, z0, z1);
}
void ySheet(std::vector<CPolygon>& m, double y, double x0, double x1, double z0, double z1) {
  addPatch(m, 1, +1, y, z0, z1, x0, x1);
}
void zSheet(std::vector<CPolygon>& m, double z, double x0, double x1, double y0, double y1) {
  addPatch(m, 2, +1, z, x0, x1, y0, y1);
}

bool contains(const std::vector<LeafRef>& list, const LeafRef& L) {
  for (const LeafRef& R : list)
    if (R.sameLeaf(L)) return true;
  return false;
}

void expectFinishedTree(const Built& b) {
  CPaintNode* root = b.root();
  expectMirrors(root, false);
  expectLeafRecords(root, *b.sampled->cube);
  expectBalanced(root);
  expectMerged(root);
  expectLinks(root);
}

// maxres 64, at most 2 levels. Root slots: 0 and 4 hold +Z sheets one above the other
// (about 0.23 covered each), 1 a +Z sheet alone (about 0.88), 7 a +Y sheet wider than
// the cell (fully covered).
TEST(LeafPasses, BoundaryLeavesArePartlyCoveredAndAlone) {
  std::vector<CPolygon> m;
  zSheet(m, 0.2, 0.05, 0.3, 0.05, 0.3);
  zSheet(m, 0.7, 0.05, 0.3, 0.05, 0.3);
  zSheet(m, 0.2, 0.505, 0.99, 0.01, 0.495);
  ySheet(m, 0.7, 0.49, 1.01, 0.49, 1.01);
  const Built b = build(m, 64, 2);
  CPaintNode* root = b.root();
  const LeafRef below = leafAt(root, 0.2, 0.2, 0.2), above = leafAt(root, 0.2, 0.2, 0.7);
  const LeafRef alone = leafAt(root, 0.75, 0.25, 0.2), full = leafAt(root, 0.75, 0.7, 0.75);
  for (const LeafRef* L : {&below, &above, &alone, &full}) {
    ASSERT_NE(L->node, nullptr);
    EXPECT_EQ(L->node, root);
  }
  std::vector<RayHit> samples;
  b.sampled->cube->collectSamples(cellBox(full), samples);
  EXPECT_EQ(full.fid, 4);
  EXPECT_EQ(coverage(samples, 64, 1), 1.0);
  b.sampled->cube->collectSamples(cellBox(alone), samples);
  EXPECT_GT(coverage(samples, 64, 1), 0.5);
  EXPECT_LT(coverage(samples, 64, 1), 0.9999999);
  EXPECT_TRUE(aligned(16, cellBox(below), cellBox(above)));

  std::vector<LeafRef> boundary;
  b.passes->boundaryLeaves(boundary);
  EXPECT_TRUE(contains(boundary, alone));
  EXPECT_TRUE(data(alone).boundary);
  for (const LeafRef* L : {&below, &above, &full}) {
    EXPECT_FALSE(contains(boundary, *L)) << L->cell(0) << L->cell(1) << L->cell(2);
    EXPECT_FALSE(data(*L).boundary);
  }
  for (const LeafRef& L : boundary) EXPECT_EQ(numFaces(uint8_t(L.fid)), 1);
  EXPECT_TRUE(data(below).linked.sameLeaf(above));
  expectFinishedTree(b);
}

// maxres 128, at most 5 levels. The back leaf: cell x [0.25, 0.3125], y and z
// [0.25, 0.3125] (node depth 3), a +X sheet at x = 0.3 covering 0.6 of it. The front
// leaf: cell x [0.3125, 0.34375], y and z [0.28125, 0.3125] (node depth 4), the
// quarter of the back face at the corner of its centre; a +Y refiner shares its
// parent cell.
TEST(LeafPasses, BalancingSplitsTheLargerLeafOnce) {
  std::vector<CPolygon> m;
  xSheet(m, 0.3, 0.2505, 0.312, 0.2505, 0.312);
  xSheet(m, 0.33, 0.2815, 0.312, 0.2815, 0.312);
  ySheet(m, 0.265, 0.35, 0.37, 0.255, 0.275);
  const Built b = build(m, 128, 5);
  EXPECT_EQ(b.report.boundarySplits, (std::vector<int>{0}));
  EXPECT_EQ(b.report.balanceSplits, (std::vector<int>{1, 0}));
  CPaintNode* root = b.root();
  const LeafRef front = leafAt(root, 0.33, 0.3, 0.3);
  const LeafRef back = leafAt(root, 0.3, 0.3, 0.3);
  ASSERT_NE(front.node, nullptr);
  ASSERT_NE(back.node, nullptr);
  EXPECT_EQ(nodeDepth(front), 4);
  EXPECT_EQ(front.fid, 1);
  // The back leaf became a node of depth 4, cell (4, 4, 4); its leaf touching the
  // front leaf is slot (1, 1, 1).
  EXPECT_EQ(nodeDepth(back), 4);
  EXPECT_EQ(back.node->coord(0), 4);
  EXPECT_EQ(back.node->coord(1), 4);
  EXPECT_EQ(back.node->coord(2), 4);
  EXPECT_EQ(back.ijk[0] + back.ijk[1] + back.ijk[2], 3);
  EXPECT_EQ(back.fid, 1);
  EXPECT_TRUE(data(back).linked.sameLeaf(front));
  expectFinishedTree(b);
}

// maxres 256, at most 6 levels. The same back leaf, now with a front leaf of node
// depth 5 in the low corner of its face, away from the face centre.
TEST(LeafPasses, APairAwayFromTheCentreIsNotAligned) {
  std::vector<CPolygon> m;
  xSheet(m, 0.3, 0.2505, 0.312, 0.2505, 0.312);
  xSheet(m, 0.32, 0.2505, 0.2655, 0.2505, 0.2655);
  ySheet(m, 0.273, 0.33, 0.342, 0.267, 0.28);
  const Built b = build(m, 256, 6);
  EXPECT_EQ(b.report.balanceSplits, (std::vector<int>{0}));
  CPaintNode* root = b.root();
  const LeafRef back = leafAt(root, 0.3, 0.3, 0.3), front = leafAt(root, 0.32, 0.255, 0.255);
  ASSERT_NE(back.node, nullptr);
  ASSERT_NE(front.node, nullptr);
  EXPECT_EQ(nodeDepth(back), 3);
  EXPECT_EQ(nodeDepth(front), 5);
  EXPECT_EQ(back.fid, 1);
  EXPECT_EQ(front.fid, 1);
  EXPECT_FALSE(aligned(1, cellBox(back), cellBox(front)));
  EXPECT_EQ(data(back).linked.node, nullptr);
  EXPECT_EQ(data(front).linked.node, nullptr);
  expectFinishedTree(b);
}

// maxres 64, at most 3 levels: +X sheets in the cells x [0.25, 0.5], [0.5, 0.75],
// [0.75, 1] (y and z [0.25, 0.5], node depth 1); +Y refiners in root slots 0 and 1.
std::vector<CPolygon> threeInARow(bool twoWayFront) {
  std::vector<CPolygon> m;
  xSheet(m, 0.3, 0.26, 0.49, 0.26, 0.49);
  ySheet(m, 0.1, 0.05, 0.2, 0.05, 0.2);
  ySheet(m, 0.1, 0.55, 0.7, 0.05, 0.2);
  xSheet(m, 0.55, 0.26, 0.49, 0.26, 0.49);
  if (twoWayFront)
    ySheet(m, 0.4, 0.63, 0.74, 0.26, 0.49);
  else
    xSheet(m, 0.8, 0.26, 0.49, 0.26, 0.49);
  return m;
}

TEST(LeafPasses, ThreeInARowFormAChain) {
  const Built b = build(threeInARow(false), 64, 3);
  CPaintNode* root = b.root();
  const LeafRef first = leafAt(root, 0.3, 0.4, 0.4), second = leafAt(root, 0.55, 0.4, 0.4),
                third = leafAt(root, 0.8, 0.4, 0.4);
  for (const LeafRef* L : {&first, &second, &third}) {
    ASSERT_NE(L->node, nullptr);
    EXPECT_EQ(nodeDepth(*L), 1);
    EXPECT_EQ(L->fid, 1);
  }
  EXPECT_TRUE(data(first).linked.sameLeaf(second));
  EXPECT_TRUE(data(second).linked.sameLeaf(third));
  EXPECT_EQ(data(third).linked.node, nullptr);
  EXPECT_TRUE(data(first).referencedBy.empty());
  ASSERT_EQ(data(second).referencedBy.size(), 1u);
  EXPECT_TRUE(data(second).referencedBy.front().sameLeaf(first));
  ASSERT_EQ(data(third).referencedBy.size(), 1u);
  EXPECT_TRUE(data(third).referencedBy.front().sameLeaf(second));
  EXPECT_TRUE(first.node->master(first.ijk[0], first.ijk[1], first.ijk[2]).sameLeaf(third));

  // The masters: the unlinked leaves in collectLeaves order, the third among them.
  std::vector<LeafRef> masters, leaves, unlinked;
  b.passes->collectMasters(masters);
  root->collectLeaves(leaves);
  for (const LeafRef& L : leaves)
    if (data(L).linked.node == nullptr) unlinked.push_back(L);
  ASSERT_EQ(masters.size(), unlinked.size());
  for (size_t n = 0; n < masters.size(); ++n) EXPECT_TRUE(masters[n].sameLeaf(unlinked[n]));
  EXPECT_TRUE(contains(masters, third));
  EXPECT_FALSE(contains(masters, first));
  EXPECT_FALSE(contains(masters, second));
  expectFinishedTree(b);
}

TEST(LeafPasses, AFrontNeighbourFacingTwoWaysIsNotLinkedTo) {
  const Built b = build(threeInARow(true), 64, 3, 0.25f);
  CPaintNode* root = b.root();
  const LeafRef back = leafAt(root, 0.3, 0.4, 0.4), front = leafAt(root, 0.55, 0.4, 0.4);
  ASSERT_NE(back.node, nullptr);
  ASSERT_NE(front.node, nullptr);
  EXPECT_EQ(back.fid, 1);
  EXPECT_EQ(front.fid, 1 | 4);
  EXPECT_TRUE(inFront(1, cellBox(back), cellBox(front)));
  EXPECT_EQ(data(back).linked.node, nullptr);
  EXPECT_TRUE(data(front).referencedBy.empty());
  expectFinishedTree(b);
}

// Splitting the two-way front leaf by hand puts four +X leaves in front of the back
// one, all passing the centre tests: merging without balancing first asserts.
TEST(LeafPasses, TwoSameFacedLeavesInFrontAreAHardAssertion) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Built b = build(threeInARow(true), 64, 3, 0.25f);
  CPaintNode* root = b.root();
  const LeafRef front = leafAt(root, 0.55, 0.4, 0.4);
  ASSERT_NE(front.node, nullptr);
  CPaintNode* split = front.node->splitLeaf(front.ijk[0], front.ijk[1], front.ijk[2]);
  int plusX = 0;
  forEachSlot([&](int i, int j, int k) {
    if (i == 0 && split->isLeaf(i, j, k) && split->leafFid(i, j, k) == 1) ++plusX;
  });
  ASSERT_EQ(plusX, 4);
  EXPECT_EXIT(b.passes->merge(), testing::ExitedWithCode(255),
              literal("**ASSERT FAILED** nneigh==1, file "));
}

}  // namespace
