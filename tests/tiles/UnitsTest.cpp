// The pieces of the tile code that need no GL: the texel ray choice, the bilinear
// fix-up, the pixel statistics, the grid depth search, the decoding tables and the
// cells file reader.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "octree/FaceDirections.h"
#include "tests/tiles/Sheets.h"
#include "tiles/CellsFile.h"
#include "tiles/GpuEncoding.h"
#include "tiles/TileSampling.h"

namespace {

using tilestest::plane;
using Vantor::Math::Tuple3f;
using Vantor::Math::Tuple4b;

// ---- The surface point of a texel ----

TEST(TexelSampling, RayChoice) {
  // The cell [0.25, 0.5]^3 (edge 0.25, centre 0.375), face +Z at its centre
  // parameters: face point (0.375, 0.375, 0.5), ray A looks down, B and C up.
  const CBox cell(CVertex(0.25, 0.25, 0.25), CVertex(0.25, 0, 0), CVertex(0, 0.25, 0),
                  CVertex(0, 0, 0.25));
  const CVertex up(0, 0, 1), down(0, 0, -1);
  struct {
    const char* what;
    std::vector<double> z;      // sheets facing up at these heights
    std::vector<double> zDown;  // sheets facing down
    bool found;
    double chosen;
  } const cases[] = {
      {"A inside the cell", {0.3}, {}, true, 0.3},
      {"A outside, C inside", {0.2, 0.5}, {}, true, 0.5},
      {"only B (and C on B's hit)", {0.625}, {}, true, 0.625},
      {"B nearer than A", {0.1875, 0.75}, {}, true, 0.75},
      {"A nearer than B", {0.1875, 0.84375}, {}, true, 0.1875},
      {"equal distances: B over A", {0.1875, 0.8125}, {}, true, 0.8125},
      {"too far from the centre", {0.875}, {}, false, 0},
      {"facing the wrong way", {}, {0.3}, false, 0},
      {"the inside hit faces down, A goes on below", {0.2}, {0.3}, false, 0},
  };
  for (const auto& c : cases) {
    std::vector<tilestest::Sheet> sheets;
    for (double z : c.z) sheets.push_back(plane(2, z, up));
    for (double z : c.zDown) sheets.push_back(plane(2, z, down));
    const tilestest::SampledSheets s = tilestest::sampleSheets(sheets, 16);
    CVertex position(-1, -1, -1), normal;
    const bool found = sampleFacePoint(*s.cube, cell, 4, 0.5, 0.5, position, normal);
    ASSERT_EQ(found, c.found) << c.what;
    if (!found) {
      EXPECT_EQ(position.x(), -1.0) << c.what;  // untouched
      continue;
    }
    EXPECT_EQ(position.x(), 0.375) << c.what;
    EXPECT_EQ(position.y(), 0.375) << c.what;
    EXPECT_EQ(position.z(), c.chosen) << c.what;
    EXPECT_EQ(normal.z(), 1.0) << c.what;
  }
}

TEST(TexelSampling, FacePointsOfEveryFace) {
  // One sheet per axis through the cell [0.5, 1]^3 at 0.75, facing +; the + faces
  // find them with ray A at parameters (a, b) along the other axes in x, y, z order.
  const CBox cell(CVertex(0.5, 0.5, 0.5), CVertex(0.5, 0, 0), CVertex(0, 0.5, 0),
                  CVertex(0, 0, 0.5));
  const tilestest::SampledSheets s =
      tilestest::sampleSheets({plane(0, 0.75, CVertex(1, 0, 0)), plane(1, 0.75, CVertex(0, 1, 0)),
                               plane(2, 0.75, CVertex(0, 0, 1))},
                              8);
  for (int face = 0; face < 6; face += 2) {
    CVertex p, n;
    ASSERT_TRUE(sampleFacePoint(*s.cube, cell, face, 0.25, 1.0, p, n)) << face;
    const int axis = face / 2;
    const double expected[3][3] = {{0.75, 0.625, 1.0}, {0.625, 0.75, 1.0}, {0.625, 1.0, 0.75}};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i], expected[axis][i]) << face << " " << i;
    EXPECT_EQ(dominantDirection(n), 1 << face);
  }
}

// ---- Bilinear fix-up ----

TEST(BilinearFixup, CopiesIntoInvalidNeighboursInOrder) {
  Vantor::Memory::Array2D<TileTexel> map;
  Vantor::Memory::Array2D<Tuple3f> normals;
  map.allocate(6, 5);
  normals.allocate(6, 5);
  map.fill(TileTexel(0.0f, 0.0f, 0.0f, 0.0f));
  normals.fill(Tuple3f(0, 0, 0));
  // Tile of size 3 at (1, 1). Valid: column 0 and column 2 of row 1.
  map(1, 2) = TileTexel(0.25f, 0.5f, 0.75f, 1.0f);
  normals(1, 2) = Tuple3f(1, 0, 0);
  map(3, 2) = TileTexel(0.125f, 0.25f, 0.375f, 1.0f);
  normals(3, 2) = Tuple3f(0, 1, 0);
  // An invalid texel with a position of its own is overwritten too.
  map(2, 1) = TileTexel(0.5f, 0.5f, 0.5f, 0.0f);
  fixupBilinearTile(map, normals, 1, 1, 3);

  auto pos = [&](int x, int y) {
    return std::vector<float>{float(map(x, y)[0]), float(map(x, y)[1]), float(map(x, y)[2]),
                              float(map(x, y)[3])};
  };
  using V = std::vector<float>;
  // Between the two valid texels: the right-hand one, visited later.
  EXPECT_EQ(pos(2, 2), (V{0.125f, 0.25f, 0.375f, 0.0f}));
  EXPECT_EQ(normals(2, 2), Tuple3f(0, 1, 0));
  // Above and below each valid texel.
  EXPECT_EQ(pos(1, 1), (V{0.25f, 0.5f, 0.75f, 0.0f}));
  EXPECT_EQ(pos(1, 3), (V{0.25f, 0.5f, 0.75f, 0.0f}));
  EXPECT_EQ(normals(1, 3), Tuple3f(1, 0, 0));
  EXPECT_EQ(pos(3, 1), (V{0.125f, 0.25f, 0.375f, 0.0f}));
  EXPECT_EQ(pos(3, 3), (V{0.125f, 0.25f, 0.375f, 0.0f}));
  // Filled texels do not spread: the top and bottom middle keep what they had.
  EXPECT_EQ(pos(2, 1), (V{0.5f, 0.5f, 0.5f, 0.0f}));
  EXPECT_EQ(pos(2, 3), (V{0, 0, 0, 0}));
  // Nothing outside the tile.
  EXPECT_EQ(pos(0, 2), (V{0, 0, 0, 0}));
  EXPECT_EQ(pos(4, 2), (V{0, 0, 0, 0}));
  // The valid texels are unchanged.
  EXPECT_EQ(pos(1, 2), (V{0.25f, 0.5f, 0.75f, 1.0f}));
}

// An invalid texel with valid neighbours on both axes takes the one visited last (rows
// top to bottom, each left to right): the left one after the one above, the one below
// after the left one.
TEST(BilinearFixup, TheLastVisitedNeighbourWinsAcrossAxes) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> valid;  // (column, row) in a 3 x 3 tile at (0, 0)
    int winner;                              // index into valid
  };
  const Case cases[] = {{"above and left", {{1, 0}, {0, 1}}, 1},
                        {"above, left and below", {{1, 0}, {0, 1}, {1, 2}}, 2},
                        {"right and below", {{2, 1}, {1, 2}}, 1}};
  for (const Case& c : cases) {
    Vantor::Memory::Array2D<TileTexel> map;
    Vantor::Memory::Array2D<Tuple3f> normals;
    map.allocate(3, 3);
    normals.allocate(3, 3);
    map.fill(TileTexel(0.0f, 0.0f, 0.0f, 0.0f));
    normals.fill(Tuple3f(0, 0, 0));
    for (size_t i = 0; i < c.valid.size(); ++i) {
      const float v = 0.125f * float(i + 1);
      map(c.valid[i].first, c.valid[i].second) = TileTexel(v, v, v, 1.0f);
      normals(c.valid[i].first, c.valid[i].second) = Tuple3f(v, 0, 0);
    }
    fixupBilinearTile(map, normals, 0, 0, 3);
    const float want = 0.125f * float(c.winner + 1);
    EXPECT_EQ(float(map(1, 1)[0]), want) << c.what;
    EXPECT_EQ(float(map(1, 1)[3]), 0.0f) << c.what;
    EXPECT_EQ(normals(1, 1), Tuple3f(want, 0, 0)) << c.what;
  }
}

// ---- Pixel statistics ----

TEST(TileStatistics, CountsAndLines) {
  // Two leaves: +Z tile of size 3 fully valid at (0, 0); +X and -Y tiles of size 2 at
  // brood origin (3, 0) (face 0 at column 3, face 3 at column 9), one texel valid.
  Vantor::Memory::Array2D<TileTexel> map;
  map.allocate(12, 4);
  map.fill(TileTexel(0.0f, 0.0f, 0.0f, 0.0f));
  TileInfo a, b;
  a.leaf.fid = 16;
  a.size = 3;
  a.x = -4 * 3;
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < 3; ++k) map(k, j) = TileTexel(0.5f, 0.5f, 0.5f, 1.0f);
  b.leaf.fid = 1 | 8;
  b.size = 2;
  b.x = 3;
  map(3 + 3 * 2, 0) = TileTexel(0.5f, 0.5f, 0.5f, 1.0f);  // -Y tile, texel (0, 0): unique
  map(3 + 1, 1) = TileTexel(0.5f, 0.5f, 0.5f, 0.5f);      // not exactly 1: not counted
  const TileStatistics s = tileStatistics(map, {&a, &b});
  EXPECT_EQ(s.tot, 9 + 4 + 4);
  EXPECT_EQ(s.stored, s.tot);
  EXPECT_EQ(s.unique, 4 + 1);
  EXPECT_EQ(s.replicated, 5);
  EXPECT_EQ(s.used, s.unique);
  EXPECT_EQ(s.count, 3);
  EXPECT_DOUBLE_EQ(s.minCoverage, 0.0);
  EXPECT_DOUBLE_EQ(s.maxCoverage, 4.0 / 9);
  EXPECT_EQ(s.black, 48 - 9 - 1 - 1);

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  printTileStatistics(s);
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(err,
            "          stored pixels = 17.000000, used pixels = 5.000000\n"
            "     ==>> total pixel coverage         58.8 % <<==\n"
            "     ==>>       pixel replication      29.4 % <<==\n"
            "     ==>>       unique pixels          29.4 % <<==\n"
            "     ==>>       pixel overhead         70.6 % <<==\n"
            "percent black = 77.0833\n");
  EXPECT_EQ(out, "[cov] min = 0.000000, max = 0.444444, avg = 0.231481, num = 3\n");
}

TEST(TileStatistics, AllBlack) {
  Vantor::Memory::Array2D<TileTexel> map;
  map.allocate(4, 4);
  map.fill(TileTexel(0.0f, 0.0f, 0.0f, 0.0f));
  TileInfo a;
  a.leaf.fid = 2;
  a.size = 2;
  a.x = -2;
  const TileStatistics stats = tileStatistics(map, {&a});
  EXPECT_EQ(stats.black, stats.texels);
  EXPECT_EQ(stats.texels, 16.0);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  printTileStatistics(stats);
  const std::string err = testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_NE(err.find("percent black = 100\n"), std::string::npos) << err;
}

TEST(TileStatisticsDeath, BrokenCounts) {
  TileStatistics s;
  s.tot = 4;
  s.stored = 3;
  EXPECT_DEATH(printTileStatistics(s), "stored_pix == tot");
  s.stored = 4;
  s.unique = 2;
  s.used = 1;
  EXPECT_DEATH(printTileStatistics(s), "tot_def == used_pix");
}

// ---- Grid depth search ----

std::vector<CPaintNode::LevelCount> levels(const std::vector<int>& nodes) {
  std::vector<CPaintNode::LevelCount> stats(nodes.size());
  for (size_t d = 0; d < nodes.size(); ++d) stats[d].nodes = nodes[d];
  return stats;
}

GridLayout search(const std::vector<int>& nodes, std::string* err = nullptr) {
  testing::internal::CaptureStderr();
  const GridLayout g = searchGridDepths(levels(nodes));
  const std::string text = testing::internal::GetCapturedStderr();
  if (err != nullptr) *err = text;
  return g;
}

TEST(GridSearch, SmallTable) {
  // Deepest cells at depth 3; 2 nodes at depth 1, 5 at depth 2. Memory by hand:
  //   d0 1, m 1: 4*8 + 4*8*2 + 4*8*5 = 256;  d0 1, m 2: 4*8 + 4*64*2 = 544
  //   d0 2, m 1: 4*64 + 4*8*5 = 416;          d0 3, m 0: 4*512 = 2048
  std::string err;
  const GridLayout g = search({0, 2, 5, 0}, &err);
  EXPECT_EQ(err,
            "[2 2 2] -> memory : 256 bytes, 0 KB\n"
            "[2 4 1] -> memory : 544 bytes, 0 KB\n"
            "[4 2 1] -> memory : 416 bytes, 0 KB\n"
            "[8 1 1] -> memory : 2048 bytes, 2 KB\n"
            "BEST unfolding sizes are: 2^3, 2^3(x2), 2^3(x5) => 0 KB\n");
  EXPECT_EQ(g.depths[0], 1);
  EXPECT_EQ(g.depths[1], 2);
  EXPECT_EQ(g.depths[2], 3);
  EXPECT_EQ(g.memory, 256);
  EXPECT_EQ(g.bricksPerRow[1], 2);  // trunc(sqrt(2) + 1)
  EXPECT_EQ(g.bricksPerRow[2], 3);  // trunc(sqrt(5) + 1)
}

TEST(GridSearch, DepthOne) {
  std::string err;
  const GridLayout g = search({0, 0}, &err);
  EXPECT_EQ(err,
            "[2 1 1] -> memory : 32 bytes, 0 KB\n"
            "BEST unfolding sizes are: 2^3, 1^3(x0), 1^3(x0) => 0 KB\n");
  EXPECT_EQ(g.depths[0], 1);
  EXPECT_EQ(g.depths[1], 1);
  EXPECT_EQ(g.depths[2], 1);
  EXPECT_EQ(g.bricksPerRow[1], 1);
  EXPECT_EQ(g.bricksPerRow[2], 1);
}

TEST(GridSearch, DepthSixOrderAndBest) {
  // The node counts of a depth-6 build of the knot model.
  std::string err;
  const GridLayout g = search({0, 8, 30, 140, 380, 1030, 0}, &err);
  // Candidates in order d0 = 1..5, m = 1..min(6 - d0, 5).
  const char* order[] = {"[2 2 16]", "[2 4 8]", "[2 8 4]",  "[2 16 2]", "[2 32 1]",
                         "[4 2 8]",  "[4 4 4]", "[4 8 2]",  "[4 16 1]", "[8 2 4]",
                         "[8 4 2]",  "[8 8 1]", "[16 2 2]", "[16 4 1]", "[32 2 1]"};
  size_t at = 0;
  for (const char* o : order) {
    ASSERT_EQ(err.compare(at, std::strlen(o), o), 0) << o << "\n" << err;
    at = err.find('\n', at) + 1;
  }
  // [16 2 2]: 4*16^3 + 4*2^3*380 + 4*2^3*1030 = 16384 + 12160 + 32960.
  EXPECT_EQ(g.memory, 61504);
  EXPECT_EQ(err.substr(at), "BEST unfolding sizes are: 16^3, 2^3(x380), 2^3(x1030) => 60 KB\n");
  EXPECT_EQ(g.depths[0], 4);
  EXPECT_EQ(g.depths[1], 5);
  EXPECT_EQ(g.bricksPerRow[1], 20);  // trunc(sqrt(380) + 1)
  EXPECT_EQ(g.bricksPerRow[2], 33);  // trunc(sqrt(1030) + 1)
}

TEST(GridSearch, TiesKeepTheFirstAndFourBricksMakeThreePerRow) {
  // Depth 2, 4 nodes at depth 1: [2 2 1] = 32 + 4*8*4 = 160 is the only candidate.
  const GridLayout g = search({0, 4, 0});
  EXPECT_EQ(g.bricks[1], 4);
  EXPECT_EQ(g.bricksPerRow[1], 3);
  // d0 1, m 1 and d0 2, m 0 cost the same with 7 nodes: 32 + 32*7 = 256 = 4*64.
  const GridLayout t = search({0, 7, 0});
  EXPECT_EQ(t.depths[0], 1);
  EXPECT_EQ(t.depths[1], 2);
}

// ---- Decoding tables ----

TEST(DecodingTables, Contents) {
  Vantor::Memory::Array2D<Tuple4b> lookup, presence;
  lookup.allocate(64, 6);
  presence.allocate(64, 2);
  fillLookupTable(lookup);
  fillDecodePresence(presence);
  for (int mask = 0; mask < 64; ++mask) {
    for (int j = 0; j < 6; ++j) EXPECT_EQ(lookup(mask, j), Tuple4b(j, j, j, j));
    const int byte[2][3] = {{255, 252, 240}, {254, 248, 224}};
    for (int row = 0; row < 2; ++row)
      for (int c = 0; c < 3; ++c) {
        const bool present = ((mask >> (2 * c + row)) & 1) != 0;
        EXPECT_EQ(presence(mask, row)[c], present ? byte[row][c] : 0) << mask << " " << row;
      }
  }
  EXPECT_EQ(presence(0x2d, 0), Tuple4b(255, 252, 0, 0));
  EXPECT_EQ(presence(0x2d, 1), Tuple4b(0, 248, 224, 0));
}

// ---- Cells file ----

std::string tempPath(const char* name) { return testing::TempDir() + name; }

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void put32(std::vector<uint8_t>& b, int32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}
void put16(std::vector<uint8_t>& b, int v) {
  b.push_back(uint8_t(v & 0xff));
  b.push_back(uint8_t((v >> 8) & 0xff));
}

std::vector<uint8_t> cellsFile(int32_t R, int32_t N, const std::vector<std::vector<int>>& records) {
  std::vector<uint8_t> b;
  put32(b, R);
  put32(b, N);
  for (const auto& r : records)
    for (int v : r) put16(b, v);
  return b;
}

using Rgb = Vantor::Math::Tuple<uint8_t, 3>;

TEST(CellsFile, RecordsAndLowBytes) {
  const std::string path = tempPath("cells_records.bin");
  writeBytes(path,
             cellsFile(256, 3,
                       {{128, 0, 255, 10, 20, 300}, {-1, 2, 3, 1, 2, 3}, {-1, 2, 3, 7, 8, 0x1ff}}));
  const Cells c = readCells(path.c_str());
  EXPECT_EQ(c.resolution, 256);
  ASSERT_EQ(c.colors.size(), 2u);
  EXPECT_EQ(c.colors.at(CellKey(128, 0, 255)), Rgb(10, 20, 44));
  EXPECT_EQ(c.colors.at(CellKey(-1, 2, 3)), Rgb(7, 8, 255));  // the later record wins
  EXPECT_EQ(c.colors.begin()->first, CellKey(-1, 2, 3));      // signed order, x first
}

TEST(CellsFile, MissingFileIsEmpty) {
  const Cells c = readCells(tempPath("no_such_cells_file.bin").c_str());
  EXPECT_EQ(c.resolution, 0);
  EXPECT_TRUE(c.colors.empty());
}

TEST(CellsFile, EveryTruncationReadsZeros) {
  const std::vector<std::vector<int>> records = {{5, 6, 7, 100, 110, 120}, {9, 9, 9, 1, 2, 3}};
  const std::vector<uint8_t> full = cellsFile(64, 2, records);
  const std::string path = tempPath("cells_prefix.bin");
  for (size_t length = 0; length <= full.size(); ++length) {
    writeBytes(path, std::vector<uint8_t>(full.begin(), full.begin() + length));
    const Cells c = readCells(path.c_str());
    // What the file holds, every missing value zero.
    auto value = [&](size_t offset, int v) { return offset + 2 <= length ? v : 0; };
    const int32_t R = length >= 4 ? 64 : 0, N = length >= 8 ? 2 : 0;
    std::map<CellKey, Rgb> expected;
    for (int i = 0; i < N; ++i) {
      int v[6];
      for (int f = 0; f < 6; ++f) v[f] = value(8 + 12 * size_t(i) + 2 * size_t(f), records[i][f]);
      expected[CellKey(v[0], v[1], v[2])] = Rgb(v[3], v[4], v[5]);
    }
    EXPECT_EQ(c.resolution, R) << length;
    EXPECT_EQ(c.colors, expected) << length;
  }
}

TEST(CellsFile, AbsurdCountEndsAtTheFileEnd) {
  const std::string path = tempPath("cells_absurd.bin");
  writeBytes(path, cellsFile(256, 0x7fffffff, {{1, 2, 3, 4, 5, 6}}));
  const auto start = std::chrono::steady_clock::now();
  const Cells c = readCells(path.c_str());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  ASSERT_EQ(c.colors.size(), 2u);
  EXPECT_EQ(c.colors.at(CellKey(1, 2, 3)), Rgb(4, 5, 6));
  EXPECT_EQ(c.colors.at(CellKey(0, 0, 0)), Rgb(0, 0, 0));  // the missing records: black

  writeBytes(path, cellsFile(256, -5, {{1, 2, 3, 4, 5, 6}}));
  EXPECT_TRUE(readCells(path.c_str()).colors.empty());
}

}  // namespace
