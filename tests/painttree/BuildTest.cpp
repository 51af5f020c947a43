// Whole builds through the CPaintTree constructor on the test surfaces: the
// invariants every finished octree keeps, and the build's console lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "octree/FaceDirections.h"
#include "painttree/CPaintTree.h"
#include "tests/octree/OctreeFixture.h"
#include "tests/octree/TestMeshes.h"
#include "tiles/TileManager.h"
#include "vantor/Errors/Errors.h"

using namespace octreetest;

namespace {

// A whole CPaintTree build with the console output it wrote.
struct Whole {
  std::unique_ptr<Sampled> sampled;
  std::unique_ptr<CPaintTree> tree;
  std::string err, out;
};

// Constructs the CPaintTree, its console output captured.
Whole wholeBuild(const std::vector<CPolygon>& polygons, uint32_t maxres, int maxDepth) {
  ensureGpu();
  Whole b;
  b.sampled = sample(polygons, maxres);
  OctreeSettings settings;
  settings.maxDepth = maxDepth;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  b.tree = std::make_unique<CPaintTree>(b.sampled->cube.get(), settings);
  b.err = testing::internal::GetCapturedStderr();
  b.out = testing::internal::GetCapturedStdout();
  return b;
}

std::vector<CPolygon> flatSquare() {
  std::vector<CPolygon> m;
  testmeshes::addPatch(m, 0, +1, 0.3, 0.1, 0.7, 0.15, 0.75);
  return m;
}

struct Surface {
  const char* name;
  std::vector<CPolygon> polygons;
};

std::vector<Surface> surfaces() {
  return {{"flat square", flatSquare()},
          {"box", testmeshes::box(0.2, 0.7)},
          {"sphere", testmeshes::sphere(0.45, 0.5, 0.55, 0.37, 24, 48)},
          {"torus", testmeshes::torus(0.5, 0.5, 0.5, 0.3, 0.12, 48, 24)},
          {"folded sheet", testmeshes::foldedSheet(0.41, 0.01)}};
}

TEST(Build, EveryFinishedTreeKeepsItsInvariants) {
  for (const Surface& s : surfaces()) {
    SCOPED_TRACE(s.name);
    const Whole b = wholeBuild(s.polygons, 64, 4);
    CPaintNode* root = b.tree->root();
    expectMirrors(root, false);
    expectLeafRecords(root, *b.sampled->cube);
    expectBalanced(root);
    expectMerged(root);
    expectLinks(root);

    // The cube and tile counts: the masters and their faces.
    std::vector<LeafRef> masters;
    b.tree->collectMasters(masters);
    int tiles = 0;
    for (const LeafRef& m : masters) tiles += numFaces(uint8_t(m.fid));
    const BuildReport& report = b.tree->report();
    EXPECT_EQ(report.cubes, int(masters.size()));
    EXPECT_EQ(report.tiles, tiles);
    EXPECT_EQ(report.layout.leaves, int(masters.size()));

    // The foldovers are the leaves left folded.
    std::vector<LeafRef> leaves;
    root->collectLeaves(leaves);
    int folded = 0, linked = 0;
    for (const LeafRef& L : leaves) {
      folded += data(L).foldover;
      linked += data(L).linked.node != nullptr;
    }
    EXPECT_EQ(report.foldovers, folded);
    EXPECT_EQ(report.passes.links, linked);
    if (std::string(s.name) == "folded sheet") {
      EXPECT_GT(folded, 0);
    }
  }
}

// The number of progress dots a pass over `size` elements writes.
int dotsFor(size_t size) {
  int dots = 0;
  long long last = 0;
  for (size_t i = 0; i < size; ++i) {
    const long long percent = (long long)(100 * i / size);
    if (percent - last > 2) {
      ++dots;
      last = percent;
    }
  }
  return dots;
}

// A leaf as a cell and its face set, and whether it owns its tile (with the size).
struct Cell {
  int depth, x, y, z, fid, tileSize;  // tileSize 0: linked to another leaf
  bool operator<(const Cell& o) const {
    return std::tie(depth, x, y, z, fid, tileSize) <
           std::tie(o.depth, o.x, o.y, o.z, o.fid, o.tileSize);
  }
  bool operator==(const Cell& o) const { return !(*this < o) && !(o < *this); }
};

std::vector<Cell> cellsOf(CPaintTree& tree) {
  std::vector<LeafRef> leaves;
  tree.root()->collectLeaves(leaves);
  std::vector<Cell> cells;
  for (const LeafRef& L : leaves) {
    const bool master = data(L).linked.node == nullptr;
    cells.push_back({L.depth, L.cell(0), L.cell(1), L.cell(2), L.fid,
                     master ? tree.tileManager().tileNfo(L).size : 0});
  }
  std::sort(cells.begin(), cells.end());
  return cells;
}

// The cell mirrored across the cube's middle along `axis`, its face bits swapped.
Cell mirrored(Cell c, int axis) {
  int* coord[3] = {&c.x, &c.y, &c.z};
  *coord[axis] = (1 << c.depth) - 1 - *coord[axis];
  const int pair = 3 << (2 * axis), low = 1 << (2 * axis);
  const int bits = c.fid & pair;
  c.fid = (c.fid & ~pair) | (bits == low ? low << 1 : bits == (low << 1) ? low : bits);
  return c;
}

TEST(Build, BoxesOnOrJustOutsideTheCubeBuildSymmetricTrees) {
  std::vector<Cell> first;
  for (double outside : {0.0, 1e-7}) {
    SCOPED_TRACE(outside);
    const Whole b = wholeBuild(testmeshes::box(-outside, 1 + outside), 32, 3);
    const std::vector<Cell> cells = cellsOf(*b.tree);
    ASSERT_FALSE(cells.empty());
    // Every face has its leaves and tiles where the opposite face has them.
    for (int axis = 0; axis < 3; ++axis) {
      std::vector<Cell> mirror;
      for (const Cell& c : cells) mirror.push_back(mirrored(c, axis));
      std::sort(mirror.begin(), mirror.end());
      EXPECT_EQ(mirror, cells) << "axis " << axis;
    }
    if (first.empty()) {
      first = cells;
    } else {
      EXPECT_EQ(cells, first);
    }
  }
}

TEST(Build, ConsoleLinesComeInOrder) {
  const Whole b = wholeBuild(testmeshes::torus(0.5, 0.5, 0.5, 0.3, 0.12, 48, 24), 64, 4);
  static const std::regex lines(
      "Building octree \\(maxdepth = 4, mincoverage = 0\\.50\\) \\.\\.\\. [^\n]*done\\.\n"
      "      ===>> number of foldovers [0-9]+ <<===\n"
      "[^]*?"
      "spliting \\(boundary\\) \\.\\.\\.\n"
      "(         \\[\\.*\\] \\([0-9]+ splits\\)\n)+"
      "done\\.\n"
      "spliting \\.\\.\\.\n"
      "(          \\[\\.*\\] \\([0-9]+ splits\\)\n)+"
      "done\\.\n"
      "leaves \\.\\.\\. done\\.\n"
      "merging  \\[(\\.|d0 = [0-9]+, d1 = [0-9]+\n)*\\] done\\.\n"
      "[0-9]+ cubes, [0-9]+ tiles\n");
  EXPECT_TRUE(std::regex_search(b.err, lines)) << b.err;
  EXPECT_EQ(b.err.rfind("Sending octree to GPU ... done.\n"),
            b.err.size() - std::string("Sending octree to GPU ... done.\n").size());
  EXPECT_NE(b.out.find("[CPaintTree::CPaintTree]: "), std::string::npos) << b.out;

  // The lines print the figures of the report.
  const BuildReport& report = b.tree->report();
  EXPECT_NE(b.err.find("      ===>> number of foldovers " + std::to_string(report.foldovers) +
                       " <<===\n"),
            std::string::npos);
  EXPECT_NE(b.err.find("\n" + std::to_string(report.cubes) + " cubes, " +
                       std::to_string(report.tiles) + " tiles\n"),
            std::string::npos);
  std::string rounds;
  for (int splits : report.passes.boundarySplits)
    rounds += "] (" + std::to_string(splits) + " splits)\n";
  EXPECT_NE(b.err.find(rounds + "done.\nspliting ...\n"), std::string::npos) << b.err;

  // Every split round ends with a round without splits.
  for (const std::vector<int>* pass :
       {&report.passes.boundarySplits, &report.passes.balanceSplits}) {
    ASSERT_FALSE(pass->empty());
    EXPECT_EQ(pass->back(), 0);
  }

  // Merging writes the dots of one pass over all leaves.
  std::vector<LeafRef> leaves;
  b.tree->root()->collectLeaves(leaves);
  const size_t from = b.err.find("merging  [") + 10, to = b.err.find("] done.\n", from);
  const std::string dots = b.err.substr(from, to - from);
  EXPECT_EQ(int(std::count(dots.begin(), dots.end(), '.')), dotsFor(leaves.size()));
}

TEST(Build, AFlatSquareIsRefinedOnlyByBoundarySplitting) {
  const Whole b = wholeBuild(flatSquare(), 64, 4);
  EXPECT_EQ(b.tree->report().foldovers, 0);
  const std::vector<int>& rounds = b.tree->report().passes.boundarySplits;
  ASSERT_GE(rounds.size(), 2u);
  EXPECT_GT(rounds.front(), 0);
  // The subdivision alone leaves the root slots leaves; the finished tree is deeper.
  HandTree t = subdivided(*b.sampled->cube, 4, 0.5f);
  std::vector<LeafRef> coarse, fine;
  t.root->collectLeaves(coarse);
  b.tree->root()->collectLeaves(fine);
  for (const LeafRef& L : coarse) EXPECT_EQ(L.depth, 1);
  EXPECT_GT(fine.size(), coarse.size());
  for (const LeafRef& L : fine) EXPECT_EQ(L.fid, 1);
  std::vector<LeafRef> masters;
  b.tree->collectMasters(masters);
  EXPECT_EQ(masters.size(), fine.size());
}

TEST(Build, MaximumDepthOneSplitsNothing) {
  const Whole b = wholeBuild(testmeshes::sphere(0.5, 0.5, 0.5, 0.4, 12, 24), 32, 1);
  EXPECT_EQ(b.tree->report().passes.boundarySplits, (std::vector<int>{0}));
  EXPECT_EQ(b.tree->report().passes.balanceSplits, (std::vector<int>{0}));
  forEachSlot([&](int i, int j, int k) {
    EXPECT_EQ(b.tree->root()->child(i, j, k), nullptr);
    EXPECT_TRUE(b.tree->root()->isLeaf(i, j, k));
  });
  expectMirrors(b.tree->root(), false);
}

// Without "paint.cg" in the working folder the build stops after the foldover line.
TEST(Build, AMissingPaintEffectStopsBeforeTheLeafPasses) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto s = sample(flatSquare(), 32);
  ensureGpu();
  auto run = [&] {
    char folder[] = "/tmp/octree-test-XXXXXX";
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0) std::_Exit(2);
    OctreeSettings settings;
    settings.maxDepth = 3;
    testing::internal::CaptureStderr();
    std::string message;
    try {
      CPaintTree tree(s->cube.get(), settings);
    } catch (const Vantor::Errors::Fatal& e) {
      message = e.message();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    rmdir(folder);
    std::fprintf(stderr, "%s\n", message.c_str());
    const bool stoppedThere =
        err.find("<<===\n") != std::string::npos && err.find("spliting") == std::string::npos;
    // _Exit: the half-built tree is not released, which the leak checker would report.
    std::_Exit(stoppedThere ? 3 : 4);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(3),
              literal("[loadFileIntoString] - file 'paint.cg' not found"));
}

}  // namespace
