// Face directions, the coverage measure and the LeafRef key order: no GL needed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "octree/CPaintNode.h"
#include "octree/Coverage.h"
#include "octree/FaceDirections.h"
#include "octree/LeafRef.h"

namespace {

std::vector<RayHit> hits(int count, const CVertex& normal) {
  RayHit h;
  h.normal = normal;
  return std::vector<RayHit>(count, h);
}

TEST(FaceDirections, DominantDirectionAndTies) {
  struct Case {
    CVertex n;
    uint8_t bit;
  } const cases[] = {
      {CVertex(0.9, 0.1, -0.4), 1}, {CVertex(-0.9, 0.5, 0.5), 2},   {CVertex(0.1, 0.8, -0.3), 4},
      {CVertex(0.1, -0.8, 0.3), 8}, {CVertex(0, 0.2, 0.7), 16},     {CVertex(0.3, 0, -0.7), 32},
      {CVertex(1, 1, 0), 4},        {CVertex(-1, -1, 0.5), 8},       // x-y tie goes to Y
      {CVertex(1, 0, 1), 16},       {CVertex(0.5, -0.5, -0.5), 32},  // ties with z go to Z
      {CVertex(0, 0, 0), 32},       {CVertex(1e-300, 0, 0), 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dominantDirection(c.n), c.bit) << c.n.x() << " " << c.n.y() << " " << c.n.z();
}

TEST(FaceDirections, FaceIndexAndCount) {
  const uint8_t bits[6] = {1, 2, 4, 8, 16, 32};
  for (int f = 0; f < 6; ++f) EXPECT_EQ(faceIndex(bits[f]), f);
  EXPECT_EQ(numFaces(0), 0);
  EXPECT_EQ(numFaces(1 | 8 | 32), 3);
  EXPECT_EQ(numFaces(63), 6);
}

TEST(FaceDirectionsDeath, FaceIndexOfASetIsAHardAssertion) {
  for (uint8_t bad : {uint8_t(0), uint8_t(3), uint8_t(64)})
    EXPECT_EXIT(faceIndex(bad), testing::ExitedWithCode(255),
                "\\*\\*ASSERT FAILED\\*\\* false, file ");
}

TEST(Coverage, FaceSetIsTheOrOfTheDominantDirections) {
  std::vector<RayHit> s = hits(3, CVertex(0, 0, -1));
  const std::vector<RayHit> more = hits(2, CVertex(0.6, 0.5, 0));
  s.insert(s.end(), more.begin(), more.end());
  EXPECT_EQ(faceSetOf(s), 32 | 1);
  EXPECT_EQ(faceSetOf({}), 0);
}

TEST(Coverage, MinimumOverTheFacesWithSamples) {
  // 200 samples facing +X and 9000 facing +Y in a cell of depth 1 at maxres 256:
  // n = 129, so +X covers 200 / 16641 and +Y is capped at 1.
  std::vector<RayHit> s = hits(200, CVertex(1, 0, 0));
  const std::vector<RayHit> y = hits(9000, CVertex(0, 1, 0));
  s.insert(s.end(), y.begin(), y.end());
  const double c = coverage(s, 256, 1);
  EXPECT_DOUBLE_EQ(c, 200.0 / 16641.0);
  EXPECT_NEAR(c, 0.012, 0.0005);
  EXPECT_LT(c, double(0.5f));

  struct Case {
    int countX, countY;
    uint32_t maxres;
    int depth;
    double expected;
  } const cases[] = {
      {0, 0, 256, 1, 1.0},          // no samples
      {20000, 0, 256, 1, 1.0},      // more than n^2 samples: capped
      {9, 81, 128, 4, 9.0 / 81.0},  // n = 9
      {8, 16, 6, 1, 0.5},           // n = 4 on a grid that is no power of two
      {3, 0, 1, 5, 1.0},            // the shift leaves n = 1
  };
  for (const Case& k : cases) {
    std::vector<RayHit> t = hits(k.countX, CVertex(1, 0, 0));
    const std::vector<RayHit> u = hits(k.countY, CVertex(0, -1, 0));
    t.insert(t.end(), u.begin(), u.end());
    EXPECT_DOUBLE_EQ(coverage(t, k.maxres, k.depth), k.expected)
        << k.countX << " " << k.countY << " " << k.maxres << " " << k.depth;
  }
}

TEST(CoverageDeath, NoRayPerSideIsAHardAssertion) {
  // (0xffffffff >> 0) + 1 wraps to 0 rays per side.
  EXPECT_EXIT(coverage(hits(1, CVertex(1, 0, 0)), 0xffffffffu, 0), testing::ExitedWithCode(255),
              "\\*\\*ASSERT FAILED\\*\\* numsmp>0, file ");
}

// A reference to slot ijk of a node at `depth` - 1 with coordinates IJK; the nodes
// have no GPU node and no children, which is all the key order needs.
struct Key {
  CPaintNode node;
  LeafRef ref;
  Key(int depth, int I, int J, int K, int i, int j, int k, int fid = 1)
      : node(nullptr, I, J, K, depth - 1, nullptr, 9) {
    ref.fid = fid;
    ref.depth = depth;
    ref.ijk[0] = i;
    ref.ijk[1] = j;
    ref.ijk[2] = k;
    ref.node = &node;
  }
};

TEST(LeafRef, OrderIsDepthThenCellXThenYThenZ) {
  const Key a(2, 0, 1, 1, 1, 1, 1);  // depth 2, cell (1, 3, 3)
  const Key b(2, 1, 0, 0, 1, 0, 0);  // depth 2, cell (3, 0, 0)
  const Key c(3, 0, 0, 0, 0, 0, 0);  // depth 3, cell (0, 0, 0)
  EXPECT_EQ(b.ref.cell(0), 3);
  EXPECT_EQ(a.ref.cell(1), 3);
  EXPECT_TRUE(a.ref < b.ref);
  EXPECT_FALSE(b.ref < a.ref);
  EXPECT_TRUE(b.ref < c.ref);
  EXPECT_TRUE(a.ref < c.ref);
  EXPECT_FALSE(c.ref < b.ref);

  // y decides when x is equal, z when x and y are; fid and node take no part.
  const Key d(2, 1, 0, 1, 1, 1, 0), e(2, 1, 1, 0, 1, 0, 1);  // (3, 1, 2) and (3, 2, 1)
  EXPECT_TRUE(d.ref < e.ref);
  const Key f(2, 1, 1, 0, 1, 0, 0), g(2, 1, 1, 0, 1, 0, 1);  // (3, 2, 0) and (3, 2, 1)
  EXPECT_TRUE(f.ref < g.ref);
  const Key same(2, 1, 0, 0, 1, 0, 0, 32);
  EXPECT_FALSE(same.ref < b.ref);
  EXPECT_FALSE(b.ref < same.ref);
  EXPECT_FALSE(same.ref.sameLeaf(b.ref));
}

TEST(LeafRef, SameLeafIsNodeAndSlot) {
  Key a(1, 0, 0, 0, 1, 0, 1);
  LeafRef other = a.ref;
  other.fid = 63;
  other.depth = 7;
  EXPECT_TRUE(other.sameLeaf(a.ref));
  other.ijk[2] = 0;
  EXPECT_FALSE(other.sameLeaf(a.ref));
}

}  // namespace
