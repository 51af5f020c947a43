// The subdivision of the octree from the ray samples: coverage, foldover, maximum
// depth, and a GPU node that cannot be made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "octree/Coverage.h"
#include "octree/FaceDirections.h"
#include "tests/octree/OctreeFixture.h"
#include "tests/octree/TestMeshes.h"
#include "vantor/Errors/Errors.h"
#include "vantor/Errors/LibraryErrors.h"

using namespace octreetest;

namespace {

// Looks only at the node's own slots. forEachSlot cannot be left early, so once a child is found
// the remaining turns merely skip the lookup.
bool hasChildren(CPaintNode* n) {
  bool any = false;
  forEachSlot([&](int i, int j, int k) { any = any || n->child(i, j, k) != nullptr; });
  return any;
}

std::vector<LeafRef> leavesOf(CPaintNode* root) {
  std::vector<LeafRef> leaves;
  root->collectLeaves(leaves);
  return leaves;
}

// The root slots: a leaf exactly where the cell has samples, no child anywhere.
void expectRootSlotsAreLeaves(CPaintNode* root, const IntersectionCube& cube) {
  std::vector<RayHit> samples;
  forEachSlot([&](int i, int j, int k) {
    cube.collectSamples(root->childBox(i, j, k), samples);
    EXPECT_EQ(root->child(i, j, k), nullptr) << i << j << k;
    EXPECT_EQ(root->isLeaf(i, j, k), !samples.empty()) << i << j << k;
  });
}

// Coverage counts only where a cell holds several directions. The large square crosses the four
// slots with i = 0 and the sliver lies in slot (1, 1, 1), which gives the five leaves. The sliver
// covers far less than any of the minimums tried, yet its slot stays a leaf.
TEST(Subdivide, APieceFacingXIsNeverRefined) {
  std::vector<CPolygon> square;
  testmeshes::addPatch(square, 0, +1, 0.3, 0.1, 0.7, 0.1, 0.7);
  testmeshes::addPatch(square, 0, +1, 0.8, 0.52, 0.54, 0.9, 0.91);  // a sliver of a cell
  const auto s = sample(square, 64);
  for (float minCoverage : {0.5f, 0.99f, 1.0f}) {
    HandTree t = subdivided(*s->cube, 5, minCoverage);
    EXPECT_FALSE(hasChildren(t.root.get())) << minCoverage;
    expectRootSlotsAreLeaves(t.root.get(), *s->cube);
    const std::vector<LeafRef> leaves = leavesOf(t.root.get());
    EXPECT_EQ(leaves.size(), 5u);
    for (const LeafRef& L : leaves) {
      // Bit 1 is the +X direction, the only one these patches have.
      EXPECT_EQ(L.fid, 1);
      EXPECT_FALSE(data(L).foldover);
    }
    expectMirrors(t.root.get(), true);
  }
}

// With one level the root is already the deepest node, so neither a coverage below 0.99 nor a fold
// can refine. Folds are then recorded in the leaves instead.
TEST(Subdivide, MaximumDepthOneLeavesTheRootSlots) {
  const std::vector<CPolygon> meshes[] = {testmeshes::sphere(0.5, 0.5, 0.5, 0.4, 12, 24),
                                          testmeshes::foldedSheet(0.41, 0.01)};
  for (const std::vector<CPolygon>& mesh : meshes) {
    const auto s = sample(mesh, 32);
    HandTree t = subdivided(*s->cube, 1, 0.99f);
    expectRootSlotsAreLeaves(t.root.get(), *s->cube);
    int folded = 0;
    for (const LeafRef& L : leavesOf(t.root.get())) {
      EXPECT_EQ(data(L).foldover, s->cube->hasFoldover(cellBox(L), L.fid));
      folded += data(L).foldover;
    }
    // The tree's counter must agree with the leaves flagged, each counted once.
    EXPECT_EQ(t.foldovers, folded);
    expectLeafRecords(t.root.get(), *s->cube);
    expectMirrors(t.root.get(), true);
  }
}

// Root slot 0 at maxres 6 (n = 4 rays per side, 16 per face): a +Y sheet covers the
// whole cell, a +X sheet `raysY` x 2 of the 16 X rays.
TEST(Subdivide, CoverageEqualToTheMinimumDoesNotRefine) {
  // The +X sheet meets 4 x 2 = 8 of 16 rays with yTop 0.51, a coverage of 0.5, and 3 x 2 = 6 of 16
  // with 0.4, which is 0.375. Only a coverage strictly below the minimum refines.
  struct Case {
    double yTop;
    double coverage;
    bool refined;
  } const cases[] = {{0.51, 0.5, false}, {0.4, 0.375, true}};
  for (const Case& k : cases) {
    std::vector<CPolygon> mesh;
    // The sheets start at -0.01 and full sides run to 0.51, past the cell [0, 0.5], so that rays
    // on the cell's border do not fall on a patch edge.
    testmeshes::addPatch(mesh, 0, +1, 0.2, -0.01, k.yTop, -0.01, 0.2);
    testmeshes::addPatch(mesh, 1, +1, 0.25, -0.01, 0.51, -0.01, 0.51);
    const auto s = sample(mesh, 6);
    std::vector<RayHit> samples;
    // The temporary node serves only to give the box of root slot 0 before any tree exists.
    s->cube->collectSamples(CPaintNode(nullptr, 0, 0, 0, 0, nullptr, 2).childBox(0, 0, 0), samples);
    ASSERT_EQ(faceSetOf(samples), 1 | 4);
    // Both fractions are exact in binary, as is the minimum of 0.5, so equality can be tested
    // without a tolerance.
    ASSERT_EQ(coverage(samples, 6, 1), k.coverage);
    HandTree t = subdivided(*s->cube, 2, 0.5f);
    EXPECT_EQ(t.root->child(0, 0, 0) != nullptr, k.refined) << k.yTop;
    EXPECT_EQ(t.root->isLeaf(0, 0, 0), !k.refined) << k.yTop;
    // The face set may be asked for only while the slot is a leaf; on a refined slot the query
    // would break its own assertion.
    if (!k.refined) {
      EXPECT_EQ(t.root->leafFid(0, 0, 0), 1 | 4);
    }
    expectLeafRecords(t.root.get(), *s->cube);
    expectMirrors(t.root.get(), true);
  }
}

// The box [0.3, 0.7]^3 puts three faces into every root slot, each covering about
// 0.15 of the cell's face.
TEST(Subdivide, SeveralDirectionsBelowTheMinimumAreRefined) {
  const auto s = sample(testmeshes::box(0.3, 0.7), 64);
  std::vector<RayHit> samples;
  // A root that is not subdivided yet, used for its slot boxes.
  HandTree probe = handRoot(*s->cube, 3);
  s->cube->collectSamples(probe.root->childBox(0, 0, 0), samples);
  const double c = coverage(samples, 64, 1);
  // Each face covers 0.2 x 0.2 of a 0.5 x 0.5 cell side, roughly 0.16. These bounds place the
  // measured value between the minimums of 0.1 and 0.5 used below, so the first tree must stay
  // coarse and the second must split every slot.
  ASSERT_GT(c, 0.1);
  ASSERT_LT(c, 0.5);
  EXPECT_EQ(numFaces(faceSetOf(samples)), 3);

  HandTree coarse = subdivided(*s->cube, 3, 0.1f);
  expectRootSlotsAreLeaves(coarse.root.get(), *s->cube);
  HandTree fine = subdivided(*s->cube, 3, 0.5f);
  forEachSlot([&](int i, int j, int k) { EXPECT_NE(fine.root->child(i, j, k), nullptr); });
  expectLeafRecords(fine.root.get(), *s->cube);
  expectMirrors(fine.root.get(), true);
}

// Opposite sheets at z = 0.3 and z = 0.2 are an ordinary solid: a ray enters and leaves. Both
// cover the whole cell, so coverage gives no reason to refine either, and the slot stays a leaf
// facing both z directions.
TEST(Subdivide, TwoCrossingsPerRayAreNoFoldover) {
  std::vector<CPolygon> slab;
  testmeshes::addPatch(slab, 2, +1, 0.3, -0.01, 0.51, -0.01, 0.51);
  testmeshes::addPatch(slab, 2, -1, 0.2, -0.01, 0.51, -0.01, 0.51);
  const auto s = sample(slab, 32);
  HandTree t = subdivided(*s->cube, 4, 0.5f);
  std::vector<RayHit> samples;
  int maxPerRay[3];
  s->cube->collectSamples(t.root->childBox(0, 0, 0), samples, maxPerRay);
  // Holds the largest number of crossings on one ray for each axis; index 2 is z.
  EXPECT_EQ(maxPerRay[2], 2);
  ASSERT_TRUE(t.root->isLeaf(0, 0, 0));
  EXPECT_EQ(t.root->leafFid(0, 0, 0), 16 | 32);
  EXPECT_FALSE(t.root->leafData(0, 0, 0).foldover);
}

TEST(Subdivide, AFoldoverIsRefinedDownToTheMaximumDepth) {
  // The layers lie at z = 0.41, 0.42 and 0.43. The smallest cells at this depth are 1/16 wide, and
  // the one from 0.375 to 0.4375 holds all three, so some folds must survive.
  const auto s = sample(testmeshes::foldedSheet(0.41, 0.01), 64);
  const int maxDepth = 4;
  // Without a minimum coverage only foldovers refine.
  HandTree t = subdivided(*s->cube, maxDepth, 0.0f);
  int folded = 0;
  for (const LeafRef& L : leavesOf(t.root.get())) {
    const bool fold = s->cube->hasFoldover(cellBox(L), L.fid);
    // A leaf whose node could still be split must not be folded, since a fold would have refined
    // it. At the last level the fold stays and has to be flagged.
    if (nodeDepth(L) < maxDepth - 1) {
      EXPECT_FALSE(fold) << L.cell(0) << L.cell(1) << L.cell(2);
    } else {
      EXPECT_EQ(data(L).foldover, fold);
    }
    if (data(L).foldover) {
      ++folded;
      // The three layers are crossed along z, so a folded leaf must face at least one z direction.
      EXPECT_NE(L.fid & (16 | 32), 0);
    }
  }
  EXPECT_GT(folded, 0);
  EXPECT_EQ(t.foldovers, folded);
  expectLeafRecords(t.root.get(), *s->cube);
  expectMirrors(t.root.get(), true);
}

// Creates GPU nodes below slot (1, 1, 1) of `root` until the box pool is used up.
void exhaustPool(CHrdwTree::hrdw_node* root) {
  // Grows the GPU tree level by level, eight children per node, and takes the first exception from
  // createChild as the sign that the pool is full. Only GPU nodes are made; the CPaintNode tree
  // above them learns nothing of it.
  std::vector<CHrdwTree::hrdw_node*> level{root->createChild(1, 1, 1)};
  for (;;) {
    std::vector<CHrdwTree::hrdw_node*> next;
    for (CHrdwTree::hrdw_node* n : level) {
      for (int s = 0; s < 8; ++s) {
        try {
          // The bits of s give i, j and k, the same packing as the slot index.
          next.push_back(n->createChild(s & 1, (s >> 1) & 1, s >> 2));
        } catch (const CBrindleException&) {
          return;
        }
      }
    }
    level.swap(next);
  }
}

// With the pool used up, subdivide has to fail before it changes the root: afterwards no slot may
// hold a child or a leaf. The minimum of 0.99 makes the sphere's cells ask for refinement.
TEST(Subdivide, NodesBeyondTheOctreeTexturesPoolStopItBeforeAnyNodeIsMade) {
  const auto s = sample(testmeshes::sphere(0.5, 0.5, 0.5, 0.4, 12, 24), 32);
  HandTree t = handRoot(*s->cube, 3);
  testing::internal::CaptureStderr();
  exhaustPool(t.gpu->root());
  std::string message;
  try {
    t.root->subdivide(0, 0, 0, 0.99f);
  } catch (const Vantor::Errors::Fatal& e) {
    message = e.message();
  }
  // Read after the try block, so the capture ends whether or not the call threw.
  const std::string err = testing::internal::GetCapturedStderr();
  // The message is checked in pieces, because the number of nodes in front of the second piece
  // depends on the mesh.
  EXPECT_NE(message.find("[CPaintNode::subdivide] "), std::string::npos) << message;
  EXPECT_NE(message.find(" octree nodes, more than the 262144 the octree texture's pool holds (64 "
                         "x 64 x 64 boxes): lower --depth or --mincov"),
            std::string::npos)
      << message;
  EXPECT_NE(err.find(message + "\n"), std::string::npos) << err;
  for (int slot = 0; slot < 8; ++slot) {
    EXPECT_EQ(t.root->child(slot & 1, (slot >> 1) & 1, slot >> 2), nullptr);
    EXPECT_FALSE(t.root->isLeaf(slot & 1, (slot >> 1) & 1, slot >> 2));
  }
}

// The limit concerns leaves that must own a tile, not all leaves made. The full tree is built
// first to find the exact number at which the limited runs have to change from finishing to
// stopping.
TEST(Subdivide, StopsOnceItsLeavesCannotAllOwnTiles) {
  // Slivers facing every way refine almost every cell they cross down to the
  // maximum depth.
  const auto s = sample(testmeshes::slivers(), 128);
  const int maxDepth = 5;
  const int64_t chain = int64_t{1} << maxDepth;
  HandTree full = subdivided(*s->cube, maxDepth, 0.5f);
  const std::vector<LeafRef> all = leavesOf(full.root.get());
  int64_t multi = 0;
  for (const LeafRef& L : all) multi += numFaces(uint8_t(L.fid)) > 1;
  const int64_t single = int64_t(all.size()) - multi;
  // The fewest leaves that can own tiles after the passes: every leaf facing several
  // ways, one per chain of 2^maxDepth single-direction leaves.
  const int fewest = int(multi + (single + chain - 1) / chain);
  // The division rounds up: with chains of 32, 100 single-direction leaves need (100 + 31) / 32 =
  // 4 owners. Leaves facing several ways count one each.
  ASSERT_GT(all.size(), 1000u);
  ASSERT_GT(multi, 1000);

  struct Case {
    int limit;
    bool stops;
  };
  // A limit met exactly must pass and one less must stop. The quarter shows that stopping happens
  // early rather than after the whole tree is made.
  for (const Case& c : {Case{fewest, false}, Case{fewest - 1, true}, Case{fewest / 4, true}}) {
    // Every case needs a fresh root, since a stopped run leaves a partial tree behind.
    HandTree t = handRoot(*s->cube, maxDepth);
    testing::internal::CaptureStderr();
    std::string message;
    try {
      t.root->subdivide(0, 0, 0, 0.5f, c.limit);
    } catch (const Vantor::Errors::Fatal& e) {
      message = e.message();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    // The partial tree can still be walked after the error, and its leaf count must be the number
    // in the message.
    const size_t made = leavesOf(t.root.get()).size();
    if (!c.stops) {
      EXPECT_EQ(message, "") << c.limit;
      EXPECT_EQ(made, all.size());
      continue;
    }
    // Stopped at the leaf that passed the limit: no sooner, and no later.
    const std::string expected = "[CPaintNode::subdivide] " + std::to_string(made) +
                                 " leaves, more than the " + std::to_string(c.limit) +
                                 " the uv map holds (256 x 16384 texels, the largest 2D "
                                 "texture): lower --depth or --mincov";
    EXPECT_EQ(message, expected);
    EXPECT_NE(err.find(expected + "\n"), std::string::npos) << err;
    // At least as many leaves exist as need tiles, so the count made passes the limit as well.
    EXPECT_GT(made, size_t(c.limit));
    // Checked for small limits only: at one below the fewest, nearly the whole tree has to be made
    // before the limit is passed.
    if (c.limit < fewest / 2) {
      EXPECT_LT(made, all.size() / 2) << c.limit;
    }
  }
}

}  // namespace
