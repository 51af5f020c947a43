// The steps of the build that run on several threads without GL (the initial paint
// and the tile statistics), on hand-made maps: any thread count gives what one thread
// gives. Under ThreadSanitizer (tools/run-tests)
// they also show that the threads share nothing unguarded.
#include <gtest/gtest.h>

#include <vector>

#include "tiles/InitialPaint.h"
#include "tiles/TileSampling.h"

namespace {

using Vantor::Math::Tuple3f;
using Vantor::Math::Tuple4b;

bool samePaint(const PaintTargets::Image& a, const PaintTargets::Image& b) {
  if (a.xsize() != b.xsize() || a.ysize() != b.ysize()) return false;
  for (int y = 0; y < a.ysize(); ++y)
    for (int x = 0; x < a.xsize(); ++x)
      if (a(x, y) != b(x, y)) return false;
  return true;
}

// A map of 61 x 45 texels with a pattern of valid and invalid texels and normals, and
// records of tiles of sizes 3 to 9 with one to six faces laid along its rows.
struct Maps {
  TileMaps maps;
  std::vector<TileInfo> records;
  Maps() {
    maps.allocateTileMaps(61, 45);
    for (int y = 0; y < 45; ++y) {
      for (int x = 0; x < 61; ++x) {
        const bool valid = (x * 7 + y * 3) % 5 != 0;
        maps.tileMap(x, y) = TileTexel(x / 61.0f, y / 45.0f, 0.5f, valid ? 1.0f : 0.0f);
        maps.normals(x, y) = Tuple3f(float(x % 3) - 1.0f, float(y % 3) - 1.0f, 0.5f);
      }
    }
    int x = 0, y = 0;
    for (int r = 0; r < 40; ++r) {
      TileInfo t;
      t.size = 3 + 2 * (r % 4);
      t.leaf.fid = (1 << (1 + r % 6)) - 1;
      const int width = t.size * (1 + r % 6);
      if (x + width > 61) {
        x = 0;
        y += 9;
      }
      if (y + t.size > 45) break;
      t.x = x;
      t.y = y;
      x += width;
      records.push_back(t);
    }
  }
};

TEST(ParallelSteps, NormalPaintAndTileStatisticsDoNotDependOnTheThreads) {
  const Maps m;
  std::vector<const TileInfo*> records;
  for (const TileInfo& t : m.records) records.push_back(&t);
  ASSERT_GT(records.size(), 10u);

  const PaintTargets::Image paint = normalPaint(m.maps, 1);
  const TileStatistics stats = tileStatistics(m.maps.tileMap, records, 1);
  EXPECT_GT(stats.unique, 0.0);
  EXPECT_GT(stats.black, 0.0);
  for (unsigned threads : {2u, 3u, 8u, 0u}) {
    EXPECT_TRUE(samePaint(normalPaint(m.maps, threads), paint)) << threads;
    const TileStatistics s = tileStatistics(m.maps.tileMap, records, threads);
    EXPECT_EQ(s.unique, stats.unique) << threads;
    EXPECT_EQ(s.replicated, stats.replicated) << threads;
    EXPECT_EQ(s.sumCoverage, stats.sumCoverage) << threads;
    EXPECT_EQ(s.black, stats.black) << threads;
  }
}

}  // namespace
