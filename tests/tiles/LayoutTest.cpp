// Tile records and their packing, on leaf references to nodes made by the test (no
// GPU nodes: the layout only reads the cells).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "octree/CPaintNode.h"
#include "tiles/TileManager.h"
#include "vantor/Errors/Errors.h"

namespace {

// Leaf references on nodes that the test owns.
class Leaves {
 public:
  // The leaf of slot (i, j, k) of the node at `nodeDepth` with coordinates (I, J, K).
  LeafRef add(int nodeDepth, int I, int J, int K, int i, int j, int k, int fid) {
    m_Nodes.emplace_back(new CPaintNode(nullptr, I, J, K, nodeDepth, nullptr, 8));
    LeafRef r;
    r.fid = fid;
    r.depth = nodeDepth + 1;
    r.ijk[0] = i;
    r.ijk[1] = j;
    r.ijk[2] = k;
    r.node = m_Nodes.back().get();
    return r;
  }

 private:
  std::vector<std::unique_ptr<CPaintNode>> m_Nodes;
};

float scaleOf(const LeafRef& L) { return float(std::pow(2.0, -L.depth)); }

struct Packed {
  std::string out, err;
};
Packed pack(TileManager& tm) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  tm.pack();
  Packed p;
  p.err = testing::internal::GetCapturedStderr();
  p.out = testing::internal::GetCapturedStdout();
  return p;
}

int lowestFace(int fid) {
  int b = 0;
  while (((fid >> b) & 1) == 0) ++b;
  return b;
}

TEST(TileLayout, RunLength) {
  struct {
    int fid, run;
  } const cases[] = {{1, 1},  {2, 1},  {3, 2},  {8, 1},  {9, 0},    {12, 2},
                     {63, 6}, {62, 5}, {48, 2}, {45, 0}, {0x21, 0}, {0x1c, 3}};
  for (const auto& c : cases) EXPECT_EQ(runLength(c.fid), c.run) << c.fid;
  EXPECT_DEATH(runLength(0), "faceid != 0");
}

TEST(TileLayout, TileSizes) {
  // maxres, max depth, scale -> size. minres = maxres / 2^maxDepth.
  struct {
    int maxres, maxDepth;
    float scale;
    int size, minres;
  } const cases[] = {
      {32, 3, 1.0f / 32, 2, 4},   // res 1
      {32, 3, 1.0f / 64, 2, 4},   // res 0.5 truncates to 0
      {32, 3, 5.0f / 32, 9, 4},   // res 5
      {32, 3, 0.5f, 17, 4},       // res 16
      {256, 6, 1.0f / 64, 5, 4},  // the deepest leaves of depth 6
      {1000, 6, 1.0f / 64, 17, 15},
  };
  for (const auto& c : cases) {
    Leaves leaves;
    TileManager tm(c.maxres, c.maxDepth);
    tm.addTile(leaves.add(0, 0, 0, 0, 0, 0, 0, 1), c.scale);
    const TileInfo& t = tm.tiles().begin()->second;
    EXPECT_EQ(t.size, c.size) << c.scale;
    EXPECT_EQ(t.sampledSize, c.size);
    EXPECT_EQ(minres, c.minres);
  }
}

TEST(TileLayout, Registration) {
  Leaves leaves;
  TileManager tm(32, 3);
  std::vector<LeafRef> refs;
  for (int n = 0; n < 257; ++n) {
    const LeafRef L = leaves.add(2, n % 4, (n / 4) % 4, n / 16, 0, 0, 0, 1 + 4 * (n % 2));
    refs.push_back(L);
    tm.addTile(L, scaleOf(L));
  }
  EXPECT_EQ(tm.tileNfo(refs[0]).u, 0);
  EXPECT_EQ(tm.tileNfo(refs[255]).u, 255);
  EXPECT_EQ(tm.tileNfo(refs[255]).v, 0);
  EXPECT_EQ(tm.tileNfo(refs[256]).u, 0);
  EXPECT_EQ(tm.tileNfo(refs[256]).v, 1);
  EXPECT_EQ(tm.nextU(), 1);
  EXPECT_EQ(tm.nextV(), 1);
  // 257 leaves, alternately one and two faces, each tile 5 x 5 (res 4 at depth 3).
  EXPECT_EQ(tm.numTiles(), 129 * 1 + 128 * 2);
  EXPECT_EQ(tm.tileArea(), (129 + 256) * 25);

  // The same cell again, even with another face set.
  LeafRef again = refs[7];
  again.fid = 32;
  testing::internal::CaptureStderr();
  try {
    tm.addTile(again, 0.125f);
    ADD_FAILURE() << "no throw";
  } catch (const Vantor::Errors::Fatal& e) {
    EXPECT_STREQ(e.message(), "TileManager::addTile - tile already inserted");
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "TileManager::addTile - tile already inserted\n");

  // An unknown cell.
  testing::internal::CaptureStderr();
  const LeafRef unknown = leaves.add(5, 0, 0, 0, 1, 1, 1, 1);
  EXPECT_THROW(tm.tileNfo(unknown), Vantor::Errors::Fatal);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "TileManager::tileNfo - tile not found\n");
}

TEST(TileLayout, GapBroodFillsBeforeContinuousOnes) {
  // One +X/-Y leaf (gap) and two single-face leaves (+Y, -X) of the same size.
  Leaves leaves;
  TileManager tm(32, 3);
  const LeafRef gap = leaves.add(2, 0, 0, 0, 0, 0, 0, 1 | 8);
  const LeafRef py = leaves.add(2, 1, 0, 0, 0, 0, 0, 4);
  const LeafRef mx = leaves.add(2, 2, 0, 0, 0, 0, 0, 2);
  for (const LeafRef& L : {py, mx, gap}) tm.addTile(L, scaleOf(L));
  pack(tm);
  EXPECT_EQ(runLength(gap.fid), 0);
  ASSERT_EQ(tm.packingOrder().front()->leaf.fid, gap.fid);  // first although added last

  // The gap brood sits at the origin on slots 0 and 3 (columns 0 and 3 s).
  const TileInfo& g = tm.tileNfo(gap);
  const int s = g.size;
  EXPECT_EQ(g.x, 0);  // the placement column (lowest face 0)
  EXPECT_EQ(g.y, 0);
  // The continuous broods are packed into its holes, slots 1 and 2.
  EXPECT_EQ(tm.tileNfo(py).y, 0);
  EXPECT_EQ(tm.tileNfo(py).x + 2 * s, s);  // slot 1: its tile of face 2 starts at s
  EXPECT_EQ(tm.tileNfo(mx).y, 0);
  EXPECT_EQ(tm.tileNfo(mx).x + 1 * s, 2 * s);  // slot 2
}

TEST(TileLayout, MinusYBroodHasNegativeOrigin) {
  Leaves leaves;
  TileManager tm(32, 3);
  const LeafRef L = leaves.add(2, 0, 0, 0, 0, 0, 0, 8);
  tm.addTile(L, scaleOf(L));
  pack(tm);
  const TileInfo& t = tm.tileNfo(L);
  EXPECT_EQ(t.x, 0 - 3 * t.size);
  EXPECT_EQ(t.x + 3 * t.size, 0);  // the tile of face 3 starts at the left edge
  // The uv word keeps the negative origin as a signed 16-bit value.
  const uint32_t w = uvTexel(t);
  EXPECT_EQ(int16_t(uint16_t(w & 0xFFFF)), t.x);
  EXPECT_EQ(int16_t(uint16_t(w >> 16)), t.y);
}

TEST(TileLayout, UvWordLayout) {
  struct {
    int x, y;
    uint32_t word;
  } const cases[] = {{0, 0, 0u},
                     {5, 7, 0x00070005u},
                     {-15, 0, 0x0000FFF1u},
                     {-1, 300, 0x012CFFFFu},
                     {1023, 1024, 0x040003FFu}};
  for (const auto& c : cases) {
    TileInfo t;
    t.x = c.x;
    t.y = c.y;
    EXPECT_EQ(uvTexel(t), c.word) << c.x << " " << c.y;
  }
}

TEST(TileLayout, RestartsWithMoreSpace) {
  // A six-face brood of size 9 (54 wide) cannot fit 20 percent above its area.
  Leaves leaves;
  TileManager tm(32, 3);
  const LeafRef L = leaves.add(0, 0, 0, 0, 0, 0, 0, 63);
  tm.addTile(L, 5.0f / 32);
  const Packed p = pack(tm);
  EXPECT_EQ(p.out.find("[TileManager] restarting with "), 0u) << p.out;
  EXPECT_NE(p.out.find("[TileManager] restarting with 30.0% additional space\n"),
            std::string::npos);
  EXPECT_EQ(p.out.find("restarting with 20.0%"), std::string::npos);
  EXPECT_GE(tm.restarts(), 1);
  EXPECT_EQ(tm.broods(), 1);
  // sqrt(486) -> 23; W is a multiple of 9 that holds 54 columns.
  EXPECT_GE(tm.resolution(), 54);
  EXPECT_EQ(tm.resolution() % 9, 0);
  EXPECT_NE(p.out.find("[TileManager] tile map resolution is " + std::to_string(tm.resolution()) +
                       "x8 pixels\n"),
            std::string::npos)
      << p.out;
  EXPECT_EQ(tm.reportedHeight(), 8);
  EXPECT_EQ(tm.tileMapMemory(), tm.resolution() * 8 * 4);
  EXPECT_EQ(p.err.rfind("Minres   = 4\nMaxdepth = 3\n[TileManager] max level 3\n"
                        "[TileManager] 1 leaves (1 continuous broods)\n"
                        "[TileManager] allocating tiles [",
                        0),
            0u)
      << p.err;
}

TEST(TileLayout, WholeLayoutFitsWithoutOverlap) {
  // 600 leaves of depths 2 to 5, random face sets.
  std::mt19937 random(7);
  Leaves leaves;
  TileManager tm(128, 5);
  int added = 0;
  for (int n = 0; added < 600; ++n) {
    const int nodeDepth = 1 + n % 4;
    const int cells = 1 << nodeDepth;
    const int fid = 1 + int(random() % 63);
    const LeafRef L =
        leaves.add(nodeDepth, int(random() % cells), int(random() % cells), int(random() % cells),
                   int(random() % 2), int(random() % 2), int(random() % 2), fid);
    if (tm.tiles().count(L) != 0) continue;
    tm.addTile(L, scaleOf(L));
    ++added;
  }
  const Packed p = pack(tm);
  const int W = tm.resolution();
  ASSERT_GT(W, 0);

  // Paint every tile; each texel at most once, and exactly where the occupancy says.
  std::vector<int> owner(size_t(W) * W, -1);
  int index = 0, lastRow = 0;
  for (const auto& entry : tm.tiles()) {
    const TileInfo& t = entry.second;
    for (int f = 0; f < 6; ++f) {
      if (((t.leaf.fid >> f) & 1) == 0) continue;
      const int x0 = t.x + f * t.size;
      ASSERT_GE(x0, 0);
      ASSERT_LE(x0 + t.size, W);
      ASSERT_GE(t.y, 0);
      ASSERT_LE(t.y + t.size, W);
      for (int j = 0; j < t.size; ++j)
        for (int k = 0; k < t.size; ++k) {
          int& o = owner[size_t(t.y + j) * W + x0 + k];
          ASSERT_EQ(o, -1) << "overlap at " << x0 + k << " " << t.y + j;
          o = index;
        }
    }
    EXPECT_EQ(t.x + lowestFace(t.leaf.fid) * t.size >= 0, true);
    if (t.y + t.size - 1 > lastRow) lastRow = t.y + t.size - 1;
    ++index;
  }
  for (int y = 0; y < W; ++y)
    for (int x = 0; x < W; ++x)
      ASSERT_EQ(tm.occupancy()(x, y) != 0, owner[size_t(y) * W + x] >= 0) << x << " " << y;
  // The reported height is the last row of the last brood placed.
  const TileInfo& last = *tm.packingOrder().back();
  EXPECT_EQ(tm.reportedHeight(), last.y + last.size - 1);
  EXPECT_LE(tm.reportedHeight(), lastRow);
  // The maps keep the rows down to the lowest tile's last one.
  EXPECT_EQ(tm.usedRows(), lastRow + 1);

  // Sorted: sizes descending, then run lengths ascending.
  const auto& order = tm.packingOrder();
  for (size_t i = 1; i < order.size(); ++i) {
    ASSERT_GE(order[i - 1]->size, order[i]->size);
    if (order[i - 1]->size == order[i]->size) {
      ASSERT_LE(runLength(order[i - 1]->leaf.fid), runLength(order[i]->leaf.fid));
    }
  }
  EXPECT_NE(p.out.find("[TileManager] uv map resolution is   256x2\n"
                       "[TileManager]                     or 2.00 KB\n"),
            std::string::npos)
      << p.out;
  EXPECT_EQ(tm.uvMapMemory(), 2 * 1024);
}

TEST(TileLayout, UvMapRowsGrowPastTheByteAndTheTileMapStopsAtTheLargestTexture) {
  // The 65537th leaf takes the first texel of row 256.
  {
    Leaves leaves;
    TileManager tm(1024, 8);
    const int count = 65537;
    for (int n = 0; n < count; ++n) {
      const LeafRef L = leaves.add(7, n % 128, n / 128 % 128, n / 16384, 0, 0, 0, 1);
      tm.addTile(L, scaleOf(L));
    }
    pack(tm);
    EXPECT_EQ(tm.nextU(), 1);
    EXPECT_EQ(tm.nextV(), 256);
  }
  // Two leaves of depth 2 with six tiles of 4097 texels each (a ray grid of 16384)
  // need a tile map wider than 16384: the layout stops before any placing, with what
  // to change.
  Leaves leaves;
  TileManager tm(16384, 8);
  for (int n = 0; n < 2; ++n) tm.addTile(leaves.add(1, n, 0, 0, 0, 0, 0, 63), 0.25f);
  testing::internal::CaptureStderr();
  std::string message;
  try {
    tm.pack();
  } catch (const Vantor::Errors::Fatal& e) {
    message = e.message();
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("[TileManager::pack] the tile map needs "), std::string::npos) << message;
  EXPECT_NE(message.find("texels, more than the largest 2D texture (16384 texels a side, 2 GiB): "
                         "lower --depth or --maxres"),
            std::string::npos)
      << message;
  EXPECT_EQ(err.find("allocating tiles"), std::string::npos) << err;
}

}  // namespace
