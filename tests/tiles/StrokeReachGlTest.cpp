// Strokes that draw only the tiles their dabs reach paint what passes over the whole
// paint map paint, texel for texel, on the bundled knot (tiles of several sizes, tiles
// shared by several leaves): random strokes on and near the surface, small and large
// radii, mirrored, soft, partly opaque, of one to three calls of up to 40 dabs, and
// strokes of tiny dabs right on texel points. After every stroke both targets hold the
// same paint, and undo gives back the paint before.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "mesh/Mesh.h"
#include "painttree/SurfaceOctree.h"
#include "tests/tiles/TilesFixture.h"

namespace {

using Vantor::Math::Tuple4b;
using Image = Vantor::Memory::Array2D<Tuple4b>;

bool same(const Image& a, const Image& b) {
  if (a.xsize() != b.xsize() || a.ysize() != b.ysize()) return false;
  for (int i = 0; i < a.size(); ++i)
    if (a.raw()[i] != b.raw()[i]) return false;
  return true;
}

// Texels that differ between a and b.
int differing(const Image& a, const Image& b) {
  int n = 0;
  for (int i = 0; i < a.size(); ++i) n += a.raw()[i] != b.raw()[i] ? 1 : 0;
  return n;
}

// One stroke: the brush and its calls of paintDabs.
struct Stroke {
  Brush brush;
  std::vector<std::vector<DabCentre>> calls;
  MirrorPlane mirror;
};

// The point of a random texel that is valid or holds a valid neighbour's point.
DabCentre texelPoint(std::mt19937& random, const Vantor::Memory::Array2D<TileTexel>& map) {
  for (;;) {
    const TileTexel& t =
        map(int(random() % unsigned(map.xsize())), int(random() % unsigned(map.ysize())));
    const DabCentre p{double(float(t[0])), double(float(t[1])), double(float(t[2]))};
    if (p[0] != 0.0 || p[1] != 0.0 || p[2] != 0.0) return p;
  }
}

// A random stroke: every tenth one of tiny dabs right on texel points, the others
// starting off the surface by up to 0.03 on each axis from a texel point, their dabs
// walking on from there.
Stroke randomStroke(std::mt19937& random, const Vantor::Memory::Array2D<TileTexel>& map) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * unit(random); };
  Stroke s;
  if (random() % 10 == 0) {
    s.brush = Brush{{0, 0, 0}, 1e-3, {255, 255, 255}};
    s.calls.emplace_back();
    for (int k = 0; k < 100; ++k) s.calls.back().push_back(texelPoint(random, map));
    return s;
  }
  DabCentre c = texelPoint(random, map);
  for (int a = 0; a < 3; ++a) c[a] += uniform(-0.03, 0.03);
  const double r = unit(random);
  s.brush.radius =
      r < 0.7 ? uniform(0.003, 0.04) : (r < 0.9 ? uniform(0.04, 0.15) : uniform(0.15, 0.8));
  for (auto& channel : s.brush.color) channel = uint8_t(random() % 256);
  s.brush.hardness = random() % 2 == 0 ? 1.0 : unit(random);
  s.brush.opacity = random() % 2 == 0 ? 1.0 : uniform(0.1, 1.0);
  if (random() % 4 == 0) s.mirror = MirrorPlane{int(random() % 3), uniform(0.3, 0.7)};
  const int calls = 1 + int(random() % 3);
  for (int k = 0; k < calls; ++k) {
    std::vector<DabCentre> dabs(1 + random() % (random() % 4 == 0 ? 40 : 4));
    for (DabCentre& d : dabs) {
      for (int a = 0; a < 3; ++a) c[a] += uniform(-0.5, 0.5) * s.brush.radius;
      d = c;
    }
    s.calls.push_back(dabs);
  }
  return s;
}

// Paints `s` and returns the shown paint after each call and at its end, checking
// that both targets agree at the end.
std::vector<Image> paint(CPaintTree& tree, const Stroke& s) {
  PaintMap& map = tree.paintMap();
  std::vector<Image> shown;
  for (const std::vector<DabCentre>& dabs : s.calls) {
    map.paintDabs(s.brush, dabs, s.mirror);
    shown.emplace_back();
    map.readPaint(shown.back());
  }
  map.endStroke();
  shown.emplace_back();
  map.readPaint(shown.back());
  EXPECT_TRUE(same(tilestest::readPaint(tree, 0), tilestest::readPaint(tree, 1)))
      << "the targets differ after the stroke";
  return shown;
}

TEST(StrokeReach, TouchedTilesPaintWhatWholeMapPassesPaint) {
  tilestest::ensureGpu();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Mesh mesh(QUILTMAP_SOURCE_DIR "/models/knot.mesh");
  mesh.uploadBuffers(false);
  const std::unique_ptr<SurfaceOctree> built =
      buildSurfaceOctree(mesh.polygonList(false), 256u, OctreeSettings{6, 0.5f, ""});
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  CPaintTree& tree = *built->tree;
  PaintMap& map = tree.paintMap();

  // The knot has tiles that several leaves use.
  std::vector<LeafRef> leaves;
  tree.root()->collectLeaves(leaves);
  int sharing = 0;
  for (const LeafRef& l : leaves)
    sharing += l.node->leafData(l.ijk[0], l.ijk[1], l.ijk[2]).linked.node != nullptr ? 1 : 0;
  ASSERT_GT(sharing, 0);

  std::mt19937 random(7);
  int changed = 0;
  for (int n = 0; n < 300; ++n) {
    const Stroke s = randomStroke(random, tree.tileMap());
    Image start;
    map.readPaint(start);
    map.setWholeMapPasses(false);
    const std::vector<Image> touched = paint(tree, s);
    if (!same(touched.back(), start)) {
      ASSERT_TRUE(map.undo());
      Image undone;
      map.readPaint(undone);
      ASSERT_TRUE(same(undone, start)) << "undo of stroke " << n;
    }
    map.setWholeMapPasses(true);
    const std::vector<Image> whole = paint(tree, s);
    map.setWholeMapPasses(false);
    for (size_t i = 0; i < whole.size(); ++i)
      ASSERT_TRUE(same(touched[i], whole[i]))
          << "stroke " << n << " radius " << s.brush.radius << " after call " << i << ": "
          << differing(touched[i], whole[i]) << " texels differ";
    changed += same(whole.back(), start) ? 0 : 1;
  }
  EXPECT_GT(changed, 200);
}

}  // namespace
