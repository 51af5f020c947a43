// The octree node on a live GPU tree: slots, leaf collection and search, masters,
// splitting and its hard assertions.
#include <gtest/gtest.h>

#include <vector>

#include "octree/CellAlignment.h"
#include "octree/Coverage.h"
#include "octree/FaceDirections.h"
#include "tests/octree/OctreeFixture.h"
#include "tests/octree/TestMeshes.h"

using namespace octreetest;

namespace {

// A sphere that reaches into all eight root slots; without a minimum coverage the
// subdivision leaves each of them a leaf.
class PaintNodeTest : public testing::Test {
 protected:
  // The scene is built afresh for each test, so a test may split leaves or write links without
  // touching the next one.
  void SetUp() override {
    // In this style every EXPECT_EXIT starts the test binary again and runs the test up to its own
    // statement, so SetUp and the splits before it also run in the child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    m_Sampled = sample(testmeshes::sphere(0.5, 0.5, 0.5, 0.4, 16, 32), 32);
    // No coverage lies below a minimum of 0, so only a foldover could refine a slot here. The
    // limit of 3 levels leaves room for two further splits below the root.
    m_Tree = subdivided(*m_Sampled->cube, 3, 0.0f);
    root = m_Tree.root.get();
  }

  // Declared before m_Tree and so destroyed after it: the samples outlive the tree that was made
  // from them.
  std::unique_ptr<Sampled> m_Sampled;
  HandTree m_Tree;
  // Borrowed from m_Tree.root and valid only as long as m_Tree holds that node.
  CPaintNode* root = nullptr;
};

// The expected order pins two rules: loc is i + 2j + 4k, and forEachSlot runs k fastest and i
// slowest. The second slot visited is therefore (0, 0, 1), index 4.
TEST_F(PaintNodeTest, SlotOrderIndicesAndBoxes) {
  std::vector<int> order;
  forEachSlot([&](int i, int j, int k) { order.push_back(CPaintNode::loc(i, j, k)); });
  EXPECT_EQ(order, (std::vector<int>{0, 4, 2, 6, 1, 5, 3, 7}));

  // Slot (1, 0, 1): index 5, cell (1, 0, 1) of depth 1, box [0.5,1] x [0,0.5] x [0.5,1].
  EXPECT_EQ(CPaintNode::loc(1, 0, 1), 5);
  ASSERT_TRUE(root->isLeaf(1, 0, 1));
  const LeafRef r = root->leafRef(1, 0, 1);
  EXPECT_EQ(r.depth, 1);
  EXPECT_EQ(r.cell(0), 1);
  EXPECT_EQ(r.cell(1), 0);
  EXPECT_EQ(r.cell(2), 1);
  const CBox b = root->childBox(1, 0, 1);
  const CVertex lo = b.corner(0, 0, 0), hi = b.corner(1, 1, 1);
  // Exact comparison is fine here, since halves have no rounding error in binary.
  EXPECT_EQ(lo.x(), 0.5);
  EXPECT_EQ(lo.y(), 0.0);
  EXPECT_EQ(lo.z(), 0.5);
  EXPECT_EQ(hi.x(), 1.0);
  EXPECT_EQ(hi.y(), 0.5);
  EXPECT_EQ(hi.z(), 1.0);
  expectMirrors(root, true);
}

// Splitting replaces a leaf by a node whose own slots become leaves only where the cube has
// samples. The parent's slot then counts as a child and no longer as a leaf.
TEST_F(PaintNodeTest, SplitLeafMakesLeavesOfTheSampledSlotsOnly) {
  forEachSlot([&](int i, int j, int k) { ASSERT_TRUE(root->isLeaf(i, j, k)); });
  CPaintNode* c = root->splitLeaf(0, 1, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(root->child(0, 1, 0), c);
  EXPECT_FALSE(root->isLeaf(0, 1, 0));
  EXPECT_EQ(c->depth(), 1);
  // Coordinates count cells of the node's own depth: j = 1 below the root gives y cell 1 of 2.
  EXPECT_EQ(c->coord(1), 1);
  // The corner slot (0, 1, 0) of the new node lies outside the sphere.
  EXPECT_FALSE(c->isLeaf(0, 1, 0));
  std::vector<RayHit> samples;
  forEachSlot([&](int i, int j, int k) {
    // The vector is reused from slot to slot, so the check relies on collectSamples replacing its
    // content. Appended hits would make the empty corner slot, third in the order, look sampled.
    m_Sampled->cube->collectSamples(c->childBox(i, j, k), samples);
    EXPECT_EQ(c->isLeaf(i, j, k), !samples.empty()) << i << j << k;
    if (c->isLeaf(i, j, k)) {
      EXPECT_FALSE(c->leafData(i, j, k).foldover);
      EXPECT_EQ(c->numFacesUsed(i, j, k), numFaces(faceSetOf(samples)));
    }
  });
  expectMirrors(root, true);
  expectLeafRecords(root, *m_Sampled->cube);
}

// The order of collectLeaves matters to the test as much as the set: a split slot's leaves must
// appear at the place of that slot, not after all the leaves of the root.
TEST_F(PaintNodeTest, CollectLeavesDescendsAtOnceAndCountsPerLevel) {
  CPaintNode* c = root->splitLeaf(0, 1, 0);
  // Slots 0 and 4, then the leaves below slot 2, then 6, 1, 5, 3, 7.
  std::vector<LeafRef> expected;
  // The expected list comes from a separate walk over two levels, which is enough because only one
  // root slot was split.
  forEachSlot([&](int i, int j, int k) {
    if (root->isLeaf(i, j, k)) expected.push_back(root->leafRef(i, j, k));
    if (root->child(i, j, k) == c)
      forEachSlot([&](int a, int b, int d) {
        if (c->isLeaf(a, b, d)) expected.push_back(c->leafRef(a, b, d));
      });
  });
  std::vector<LeafRef> leaves;
  root->collectLeaves(leaves);
  ASSERT_EQ(leaves.size(), expected.size());
  // Seven root leaves remain, so more than 8 means that the new node contributes at least two.
  ASSERT_GT(leaves.size(), 8u);
  EXPECT_TRUE(leaves[0].sameLeaf(root->leafRef(0, 0, 0)));
  EXPECT_TRUE(leaves[1].sameLeaf(root->leafRef(0, 0, 1)));
  EXPECT_EQ(leaves[2].node, c);
  for (size_t n = 0; n < leaves.size(); ++n) {
    EXPECT_TRUE(leaves[n].sameLeaf(expected[n])) << n;
    // A leaf's depth is that of its cell, one more than the depth of the node holding it: 1 in a
    // root slot, 2 in a slot of c.
    EXPECT_EQ(leaves[n].depth, leaves[n].node == c ? 2 : 1) << n;
  }

  std::vector<CPaintNode::LevelCount> stats;
  // Entries are indexed by the depth of the slots' cells. The root fills no slot, so entry 0 stays
  // zero, and the split slot counts as the one node of level 1.
  root->countPerLevel(stats, 0);
  ASSERT_EQ(stats.size(), 3u);
  EXPECT_EQ(stats[0].leaves, 0);
  EXPECT_EQ(stats[0].nodes, 0);
  EXPECT_EQ(stats[1].leaves, 7);
  EXPECT_EQ(stats[1].nodes, 1);
  EXPECT_EQ(stats[2].leaves, int(leaves.size()) - 7);
  EXPECT_EQ(stats[2].nodes, 0);
}

// A point on a shared face goes to the lower slot on that axis. For (0.2, 0.8, 0.3) the root picks
// (0, 1, 0), whose middle is (0.25, 0.75, 0.25), and c then picks (0, 1, 1). A miss gives a null
// node with ijk all zero.
TEST_F(PaintNodeTest, FindLeafTakesTheFirstSlotOnSharedFaces) {
  CPaintNode* c = root->splitLeaf(0, 1, 0);
  struct Case {
    CVertex p;
    CPaintNode* node;
    int ijk[3];
  } const cases[] = {
      {CVertex(0.5, 0.25, 0.25), root, {0, 0, 0}},   // x = 0.5: slot i = 0
      {CVertex(0.5, 0.5, 0.5), root, {0, 0, 0}},     // the centre of the cube
      {CVertex(0.75, 0.25, 0.5), root, {1, 0, 0}},   // z = 0.5: slot k = 0
      {CVertex(0.2, 0.8, 0.3), c, {0, 1, 1}},        // below the split slot
      {CVertex(0.1, 0.9, 0.1), nullptr, {0, 0, 0}},  // an empty slot of the new node
      {CVertex(1.5, 0.2, 0.2), nullptr, {0, 0, 0}},  // outside the cube
  };
  for (const Case& k : cases) {
    const LeafRef r = root->findLeaf(k.p);
    EXPECT_EQ(r.node, k.node) << k.p.x() << " " << k.p.y() << " " << k.p.z();
    for (int a = 0; a < 3; ++a) EXPECT_EQ(r.ijk[a], k.ijk[a]) << k.p.x() << " " << a;
  }
  // The second argument is the depth to stop at, and -1 means the deepest node around the point.
  // At (0.7, 0.8, 0.3) the root slot is a leaf, so the root itself is the deepest.
  EXPECT_EQ(root->findNode(CVertex(0.2, 0.8, 0.3), -1), c);
  EXPECT_EQ(root->findNode(CVertex(0.2, 0.8, 0.3), 0), root);
  EXPECT_EQ(root->findNode(CVertex(0.2, 0.8, 0.3), 1), c);
  EXPECT_EQ(root->findNode(CVertex(0.7, 0.8, 0.3), -1), root);
  EXPECT_EQ(root->findNode(CVertex(1.2, 0.8, 0.3), 0), nullptr);
}

// The chain (0,0,0) to (1,0,0) to (1,1,0) has two links, so stopping after one would give the
// wrong leaf. The last leaf has no link and is its own master.
TEST_F(PaintNodeTest, MasterIsTheEndOfTheChain) {
  root->leafData(0, 0, 0).linked = root->leafRef(1, 0, 0);
  root->leafData(1, 0, 0).linked = root->leafRef(1, 1, 0);
  const LeafRef m = root->master(0, 0, 0);
  EXPECT_TRUE(m.sameLeaf(root->leafRef(1, 1, 0)));
  EXPECT_EQ(m.depth, 1);
  EXPECT_EQ(m.fid, root->leafFid(1, 1, 0));
  EXPECT_TRUE(root->master(1, 1, 0).sameLeaf(m));
}

// Two leaves linked to each other have no end of chain. The walk has to notice that it is back at
// its start, or it would go round for ever.
TEST_F(PaintNodeTest, LinkedBackAndForthIsAHardAssertion) {
  root->leafData(0, 0, 0).linked = root->leafRef(1, 0, 0);
  root->leafData(1, 0, 0).linked = root->leafRef(0, 0, 0);
  // The assertion text is full of characters that a regular expression reads as operators, hence
  // literal(). It stops before the file name, so the match does not depend on the build folder.
  EXPECT_EXIT(root->master(0, 0, 0), testing::ExitedWithCode(255),
              literal("**ASSERT FAILED** !(master == this && masterijk[0]==i && "
                      "masterijk[1]==j && masterijk[2]==k), file "));
}

// Each case breaks one precondition of splitLeaf and expects that very condition in the output, so
// a case failing on another check would be noticed.
TEST_F(PaintNodeTest, SplitLeafAssertions) {
  CPaintNode* c = root->splitLeaf(0, 1, 0);
  // One link, entered by hand at both ends: (1,0,0) is the linked leaf and (1,1,0) the referenced
  // one. Either end forbids a split.
  root->leafData(1, 0, 0).linked = root->leafRef(1, 1, 0);
  root->leafData(1, 1, 0).referencedBy.push_back(root->leafRef(1, 0, 0));
  // A node of depth 2, the deepest a tree of at most 3 levels has.
  ASSERT_TRUE(c->isLeaf(1, 1, 1));
  // With 3 levels this node's depth of 2 is not less than 3 - 1, so none of its leaves may be
  // split.
  CPaintNode* deepest = c->splitLeaf(1, 1, 1);
  int leaf = -1;
  forEachSlot([&](int i, int j, int k) {
    // The first real leaf is searched for, because an empty slot would fail the leaf check before
    // it says anything about depth. The index is unpacked below by its bits: 6 gives (0, 1, 1).
    if (leaf < 0 && deepest->isLeaf(i, j, k)) leaf = CPaintNode::loc(i, j, k);
  });
  ASSERT_GE(leaf, 0);
  struct Case {
    CPaintNode* node;
    int i, j, k;
    const char* text;
  } const cases[] = {
      {root, 0, 1, 0, "m_Leaves[LOC(i,j,k)]"},  // holds a child
      {c, 0, 1, 0, "m_Leaves[LOC(i,j,k)]"},     // empty
      {root, 1, 0, 0, "leafData(i,j,k).linked.node == NULL"},
      {root, 1, 1, 0, "leafData(i,j,k).referencedBy.empty()"},
      {deepest, leaf & 1, (leaf >> 1) & 1, leaf >> 2, "m_iDepth < m_iMaxDepth-1"},
  };
  for (const Case& k : cases)
    EXPECT_EXIT(k.node->splitLeaf(k.i, k.j, k.k), testing::ExitedWithCode(255),
                literal("**ASSERT FAILED** " + std::string(k.text) + ", file "))
        << k.text;
}

TEST_F(PaintNodeTest, LeafRecordOfAnEmptySlotIsAHardAssertion) {
  // The new node's slot (0, 1, 0) is the box [0,0.25] x [0.75,1] x [0,0.25]. Its corner nearest
  // the centre is 0.433 away, beyond the radius of 0.4, so the slot is empty.
  CPaintNode* c = root->splitLeaf(0, 1, 0);
  EXPECT_EXIT(c->leafData(0, 1, 0), testing::ExitedWithCode(255),
              literal("**ASSERT FAILED** m_LeafData[LOC(i,j,k)]!=NULL, file "));
  EXPECT_EXIT(c->leafFid(0, 1, 0), testing::ExitedWithCode(255),
              literal("**ASSERT FAILED** m_Leaves[LOC(t[0],t[1],t[2])], file "));
}

}  // namespace

namespace {

// The integer query on a cell gives the leaves of the box query on that cell's box, in
// the same order: for every leaf of finished trees of mixed depths, and for the cells
// of the parent nodes (coarser than the leaves around them).
TEST(PaintNodeQueries, LeavesTouchingACellAreThoseOfItsBox) {
  struct Case {
    const char* name;
    std::vector<CPolygon> polygons;
  };
  const Case cases[] = {{"torus", testmeshes::torus(0.5, 0.5, 0.5, 0.3, 0.12, 48, 24)},
                        {"folded sheet", testmeshes::foldedSheet(0.41, 0.01)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Built b = build(c.polygons, 64, 5);
    std::vector<LeafRef> leaves;
    b.root()->collectLeaves(leaves);
    int compared = 0;
    for (const LeafRef& L : leaves) {
      // The first turn takes the leaf's own cell, the second that of its parent node. The
      // condition on the depth keeps the whole cube, depth 0, out of the comparison.
      for (int up = 0; up < 2 && L.depth - up >= 1; ++up) {
        // Halving the indices gives the parent's cell: index 5 at depth 3, from 0.625 to 0.75,
        // becomes index 2 at depth 2, from 0.5 to 0.75.
        const int32_t cell[3] = {L.cell(0) >> up, L.cell(1) >> up, L.cell(2) >> up};
        // A power of two is exact in a double, so the box's faces lie exactly on the cell borders
        // and both queries see the same contacts.
        const double size = 1.0 / double(1 << (L.depth - up));
        const CBox box(CVertex(cell[0] * size, cell[1] * size, cell[2] * size), CVertex(size, 0, 0),
                       CVertex(0, size, 0), CVertex(0, 0, size));
        std::vector<LeafRef> byBox, byCell;
        b.root()->collectLeavesInBox(box, byBox);
        b.root()->collectLeavesTouching(L.depth - up, cell, byCell);
        // The loop below indexes both lists by one counter, so a difference in size has to end the
        // test here.
        ASSERT_EQ(byCell.size(), byBox.size()) << L.depth << " " << up;
        for (size_t n = 0; n < byBox.size(); ++n) EXPECT_TRUE(byCell[n].sameLeaf(byBox[n]));
        ++compared;
      }
    }
    // Guards against a tree so small that the loops compare next to nothing.
    EXPECT_GT(compared, 100);
  }
}

}  // namespace

namespace {

// The integer forms of aligned and inFront agree with the box forms on every pair of
// neighbouring leaves of finished trees, for every single direction.
TEST(PaintNodeQueries, CellAlignmentOnIntegersIsThatOfTheBoxes) {
  const std::vector<CPolygon> surfaces[] = {testmeshes::torus(0.5, 0.5, 0.5, 0.3, 0.12, 48, 24),
                                            testmeshes::foldedSheet(0.41, 0.01)};
  for (const std::vector<CPolygon>& s : surfaces) {
    const Built b = build(s, 64, 5);
    std::vector<LeafRef> leaves;
    b.root()->collectLeaves(leaves);
    int inFrontPairs = 0;
    for (const LeafRef& L : leaves) {
      const int32_t cell[3] = {L.cell(0), L.cell(1), L.cell(2)};
      std::vector<LeafRef> near;
      b.root()->collectLeavesTouching(L.depth, cell, near);
      for (const LeafRef& N : near) {
        // Runs through the six direction bits 1, 2, 4, 8, 16 and 32, and ends when the shift gives
        // 64.
        for (uint8_t f = 1; f < 64; f <<= 1) {
          EXPECT_EQ(aligned(f, L, N), aligned(f, cellBox(L), cellBox(N)));
          EXPECT_EQ(inFront(f, L, N), inFront(f, cellBox(L), cellBox(N)));
          inFrontPairs += inFront(f, L, N);
        }
      }
      // The value 3 holds both x directions. Alignment is defined for a single direction, so even
      // a leaf paired with itself gives false.
      EXPECT_FALSE(aligned(3, L, L));
    }
    // Without enough pairs that are in front, the comparison above could pass by matching false
    // with false.
    EXPECT_GT(inFrontPairs, 100);
  }
}

}  // namespace
