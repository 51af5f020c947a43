// The resampling of a fine tile beside coarser cells, on hand-made tile maps: which
// texels change, and to what.
#include <gtest/gtest.h>

#include <vector>

#include "tiles/AdaptiveFixup.h"

namespace {

using Vantor::Math::Tuple4b;
using Image = Vantor::Memory::Array2D<Tuple4b>;

// A tile of 17 x 17 texels in a cell of depth 2: density 4 x 16 = 64.
constexpr int kSize = 17;
TileInfo fineTile(int fid, int x, int y) {
  TileInfo t;
  t.leaf.fid = fid;
  t.leaf.depth = 2;
  t.size = kSize;
  t.x = x;
  t.y = y;
  return t;
}

// The neighbour of density 16: the cell [0.5, 0.75]^3 (centre 0.625, half edge 0.125).
const CoarserNeighbour kCoarse{16, {0.625f, 0.625f, 0.625f}, 0.125f};
constexpr float kSpacing = 1.0f / 16;  // the neighbour's texel spacing

// Colours that are no linear function of k or j, so an interpolation shows.
Tuple4b colourAt(int k, int j) { return Tuple4b(k * k, j * j, (k * 7 + j * 3) % 256, 100 + k); }

struct Fixture {
  Vantor::Memory::Array2D<TileTexel> tileMap;
  Image image;
  Fixture(int width, int height) {
    tileMap.allocate(width, height);
    image.allocate(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) image(x, y) = colourAt(x % kSize, y);
    // Far from the neighbour everywhere unless a case says otherwise.
    place(0, 0, width, height, 0.05f, 0.05f, 0.05f);
  }
  void place(int x0, int y0, int w, int h, float px, float py, float pz) {
    using Vantor::CppHelpers::half;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x)
        tileMap(x, y) = TileTexel(half(px), half(py), half(pz), half(1.0f));
  }
};

Tuple4b lerp(const Tuple4b& a, const Tuple4b& b, float t) {
  return Vantor::Math::toBytes(Vantor::Math::toFloats(a) * (1 - t) + Vantor::Math::toFloats(b) * t);
}

// The +X tile at the origin, every texel at one position relative to the neighbour.
struct Case {
  const char* name;
  float p[3];
  bool alongColumns, alongRows;  // the expected interpolations
};
const float kIn = 0.625f;             // the neighbour's centre
const float kBeside = 0.75f + 0.03f;  // outside by less than one neighbour texel
const float kFar = 0.75f + 0.07f;     // outside by more than one neighbour texel
const Case kCases[] = {
    // +X tile: rows follow y, columns follow z; x is the normal.
    {"beside the neighbour along z: columns", {kIn, kIn, kBeside}, true, false},
    {"beside along y: rows", {kIn, kBeside, kIn}, false, true},
    {"deep inside the neighbour's cell: none", {kIn, kIn, kIn}, false, false},
    {"in front along the normal: both", {kBeside, kIn, kIn}, true, true},
    {"more than a neighbour texel away: none", {kIn, kIn, kFar}, false, false},
};

TEST(AdaptiveFixup, InterpolatesOnTheNeighboursSpacing) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Fixture f(kSize, kSize);
    f.place(0, 0, kSize, kSize, c.p[0], c.p[1], c.p[2]);
    const Image before = [&] {
      Image copy;
      copy.allocate(kSize, kSize);
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) copy(x, y) = f.image(x, y);
      return copy;
    }();
    resampleAtCoarserSpacing(fineTile(1, 0, 0), {kCoarse}, f.tileMap, f.image);

    // a = 64 / 16 = 4 texels per neighbour texel.
    for (int j = 0; j < kSize; ++j) {
      for (int k = 0; k < kSize; ++k) {
        const int k0 = 4 * (k / 4), k1 = k0 + 4 < kSize ? k0 + 4 : k0;
        const int j0 = 4 * (j / 4), j1 = j0 + 4 < kSize ? j0 + 4 : j0;
        const float tk = float(k % 4) / 4, tj = float(j % 4) / 4;
        Tuple4b want = before(k, j);
        if (c.alongColumns && c.alongRows) {
          // Bilinear, in the order of the weights.
          const auto C = [&](int kk, int jj) { return Vantor::Math::toFloats(before(kk, jj)); };
          want = Vantor::Math::toBytes(C(k0, j0) * ((1 - tk) * (1 - tj)) +
                                       C(k1, j0) * (tk * (1 - tj)) + C(k0, j1) * ((1 - tk) * tj) +
                                       C(k1, j1) * (tk * tj));
        } else if (c.alongColumns) {
          want = lerp(before(k0, j), before(k1, j), tk);
        } else if (c.alongRows) {
          want = lerp(before(k, j0), before(k, j1), tj);
        }
        ASSERT_EQ(f.image(k, j), want) << "texel " << k << ", " << j;
      }
    }
  }
}

TEST(AdaptiveFixup, Density64Beside16) {
  Fixture f(kSize, kSize);
  f.place(0, 0, kSize, kSize, kIn, kIn, kBeside);
  const Tuple4b c4 = f.image(4, 3), c5 = f.image(5, 3), c8 = f.image(8, 3), c16 = f.image(16, 3);
  resampleAtCoarserSpacing(fineTile(1, 0, 0), {kCoarse}, f.tileMap, f.image);
  // Columns 0, 4, 8, ... keep their colours; 5 is 3/4 of 4 and 1/4 of 8.
  EXPECT_EQ(f.image(4, 3), c4);
  EXPECT_EQ(f.image(8, 3), c8);
  EXPECT_NE(f.image(5, 3), c5);
  EXPECT_EQ(f.image(5, 3), lerp(c4, c8, 0.25f));
  EXPECT_EQ(int(f.image(5, 3)[0]), int(0.75f * 16 + 0.25f * 64));
  // The last column has no column after it: it uses its own twice.
  EXPECT_EQ(f.image(16, 3), c16);
}

TEST(AdaptiveFixup, OnlyTheTilesOfTheMaskAndOnlyNearTheNeighbour) {
  // Mask -Y (bit 3): the tile starts at column 3 x 17; the columns before it hold
  // positions beside the neighbour too and must not change.
  const int width = 4 * kSize;
  Fixture f(width, kSize);
  f.place(0, 0, width, kSize, kIn, kIn, kBeside);  // -Y tile: rows follow x, columns z
  Image before;
  before.allocate(width, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < width; ++x) before(x, y) = f.image(x, y);
  resampleAtCoarserSpacing(fineTile(8, 0, 0), {kCoarse}, f.tileMap, f.image);
  int changed = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < width; ++x) {
      if (x < 3 * kSize) {
        ASSERT_EQ(f.image(x, y), before(x, y)) << x << ", " << y;
      } else if (f.image(x, y) != before(x, y)) {
        ++changed;
      }
    }
  }
  EXPECT_GT(changed, 0);

  // No neighbour, or a neighbour as far as a texel of the neighbour's spacing: nothing.
  Fixture g(kSize, kSize);
  g.place(0, 0, kSize, kSize, kIn, kIn, 0.75f + kSpacing);
  const Tuple4b c5 = g.image(5, 3);
  resampleAtCoarserSpacing(fineTile(1, 0, 0), {}, g.tileMap, g.image);
  resampleAtCoarserSpacing(fineTile(1, 0, 0), {kCoarse}, g.tileMap, g.image);
  EXPECT_EQ(g.image(5, 3), c5);
}

TEST(AdaptiveFixup, DensityOfATile) {
  TileInfo t = fineTile(1, 0, 0);
  EXPECT_EQ(tileDensity(t), 64);
  t.leaf.depth = 5;
  t.size = 3;
  EXPECT_EQ(tileDensity(t), 64);
}

}  // namespace
