// The build on all cores gives what the build held to one thread gives: the same
// samples, leaves, links, tiles and console lines, on the bundled knot and on a
// sheet folded onto itself.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "mesh/Mesh.h"
#include "painttree/CPaintTree.h"
#include "tests/octree/OctreeFixture.h"
#include "tests/octree/TestMeshes.h"

using namespace octreetest;

namespace {

// A whole build, sampling included, on `threads` threads, with its console output.
struct Whole {
  std::unique_ptr<PolygonalMesh> mesh;
  std::unique_ptr<IntersectionCube> cube;
  std::unique_ptr<CPaintTree> tree;
  std::string err, out;
};

std::unique_ptr<Whole> wholeBuild(const std::vector<CPolygon>& polygons, int maxDepth,
                                  unsigned threads) {
  ensureGpu();
  auto b = std::make_unique<Whole>();
  OctreeSettings settings;
  settings.maxDepth = maxDepth;
  settings.threads = threads;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  b->mesh = std::make_unique<PolygonalMesh>(polygons);
  b->cube = std::make_unique<IntersectionCube>(b->mesh.get(), 1u << (maxDepth + 2));
  b->cube->computeIntersections(threads);
  b->tree = std::make_unique<CPaintTree>(b->cube.get(), settings);
  b->err = testing::internal::GetCapturedStderr();
  b->out = testing::internal::GetCapturedStdout();
  return b;
}

// Every hit of every ray, as text.
std::string samples(const IntersectionCube& cube) {
  std::ostringstream s;
  s.precision(17);
  const int32_t side = int32_t(cube.resolution()) + 1;
  for (int a = 0; a < 3; ++a) {
    for (int32_t j = 0; j < side; ++j) {
      for (int32_t k = 0; k < side; ++k) {
        s << a << ' ' << j << ' ' << k << ':';
        for (const RayHit& h : cube.hits(a, k, j))
          s << ' ' << h.t << ' ' << h.normal.x() << ' ' << h.normal.y() << ' ' << h.normal.z();
        s << '\n';
      }
    }
  }
  return s.str();
}

// Every leaf in collectLeaves order with its record and link, as text.
std::string leaves(CPaintNode* root) {
  std::vector<LeafRef> all;
  root->collectLeaves(all);
  std::ostringstream s;
  s.precision(9);
  for (const LeafRef& L : all) {
    const CPaintNode::LeafData& d = L.node->leafData(L.ijk[0], L.ijk[1], L.ijk[2]);
    s << L.depth << ' ' << L.cell(0) << ' ' << L.cell(1) << ' ' << L.cell(2) << " fid "
      << int(d.fid) << " fold " << d.foldover << " boundary " << d.boundary << " tile " << d.tileX
      << ' ' << d.tileY << " uv " << int(d.u) << ' ' << int(d.v) << " link ";
    if (d.linked.node != nullptr) {
      s << d.linked.depth << ' ' << d.linked.cell(0) << ' ' << d.linked.cell(1) << ' '
        << d.linked.cell(2);
    }
    s << " referenced by " << d.referencedBy.size() << '\n';
  }
  return s.str();
}

// Whether the first `rows` rows of a and b hold the same bytes (all rows: -1).
template <class T>
bool sameBytes(const Vantor::Memory::Array2D<T>& a, const Vantor::Memory::Array2D<T>& b,
               int32_t rows = -1) {
  if (rows < 0) rows = a.ysize();
  return a.xsize() == b.xsize() && a.ysize() == b.ysize() && rows <= a.ysize() &&
         std::memcmp(a.raw(), b.raw(), sizeof(T) * size_t(a.xsize()) * size_t(rows)) == 0;
}

// The rows of the uv map that the layout uses, from its console line.
// Standard output holds timers: their figures and padding are masked.
std::string withoutTimes(const std::string& out) {
  return std::regex_replace(out, std::regex(" *[0-9]+ *(hours|min|ms|s)\\b"), " # $1");
}

struct Case {
  const char* name;
  std::vector<CPolygon> polygons;
  int maxDepth;
};

TEST(ParallelBuild, GivesWhatOneThreadGives) {
  const Mesh knot(QUILTMAP_SOURCE_DIR "/models/knot.mesh");
  const Case cases[] = {{"knot", knot.polygonList(false), 6},
                        {"folded sheet", testmeshes::foldedSheet(0.41, 0.01), 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<Whole> one = wholeBuild(c.polygons, c.maxDepth, 1);
    const std::string oneSamples = samples(*one->cube), oneLeaves = leaves(one->tree->root());
    for (unsigned threads : {0u, 3u}) {
      SCOPED_TRACE(threads);
      const std::unique_ptr<Whole> many = wholeBuild(c.polygons, c.maxDepth, threads);
      EXPECT_TRUE(samples(*many->cube) == oneSamples);
      EXPECT_TRUE(leaves(many->tree->root()) == oneLeaves);
      EXPECT_TRUE(sameBytes(many->tree->tileMap(), one->tree->tileMap()));
      EXPECT_TRUE(sameBytes(many->tree->normals(), one->tree->normals()));
      EXPECT_TRUE(
          sameBytes(many->tree->uvMap(), one->tree->uvMap(), one->tree->tileManager().nextV()));
      EXPECT_EQ(many->err, one->err);
      EXPECT_EQ(withoutTimes(many->out), withoutTimes(one->out));
    }
    // The sheet's leaves stay folded at the maximum depth.
    if (std::string(c.name) == "folded sheet") {
      EXPECT_GT(one->tree->report().foldovers, 0);
    }
  }
}

}  // namespace
