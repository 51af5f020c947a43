// Cost of the tile lookup and of the brush pass on one mesh at one octree depth (built
// as start-up builds it), drawn at 1024 x 768 into an off-screen target, against the
// reference frame: the same mesh drawn lit with a plain 2D texture of the tile map's
// size, texture coordinates from the position (the same vertex buffers). Measured:
// - the mesh through the octree programs (the lookup frame);
// - one brush stroke of the default brush at a surface point (CPaintTree::paintStroke:
//   one pass over the tiles the brush reaches and the stroke's end with its undo
//   step), also per million texels of the paint map; one pass of an open stroke
//   (PaintMap::paintDabs), the stroke's end as the difference, and the same stroke
//   with passes over the whole paint map;
// - the tile statistics of the build (unique pixels, overhead) and the fill of the
//   tile map (occupied texels over W x W and over W x H).
// The whole run happens twice, at llvmpipe's own thread count and at 2 threads.
// Needs a display (a freeglut window); runs from the repository root (paint.cg, cg/),
// wherever it is started.
// Usage: bench_lookup [--mesh path] [--depth d] [frames per case, default 300]
//        (default models/knot.mesh at depth 6)

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "gputree/CgPrograms.h"
#include "tests/support/GlContext.h"
#include "tests/support/OffscreenFrame.h"
#include "tiles/PaintMap.h"
#include "tiles/TileManager.h"
#include "tiles/TileSampling.h"
#include "vantor/GPUTex/RenderTarget2D.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr double kBrushRadius = 0.02;  // the program's default brush

// The frame of both passes: white, culled, the model seen from a corner direction.
void beginFrame(Vantor::GPUTex::RenderTarget2D& rt) {
  testsupport::FrameView view;
  view.eye[0] = 0.9;
  view.eye[1] = 0.7;
  view.eye[2] = 0.95;
  testsupport::beginOffscreenFrame(rt, view);
}

// The mesh through the octree programs, as the normal view draws it.
void drawLookup(const BenchScene& s, Vantor::GPUTex::RenderTarget2D& rt) {
  beginFrame(rt);
  CHrdwTree* hrdw = s.built->tree->hrdwTree();
  hrdw->bind();
  hrdw->trackMatrices();
  s.mesh->draw();
  hrdw->unbind();
  rt.unbind();
}

// The reference: the mesh lit, with a plain texture.
void drawReference(const BenchScene& s, Vantor::GPUTex::RenderTarget2D& rt, GLuint texture) {
  beginFrame(rt);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  s.mesh->draw();
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  rt.unbind();
}

// Covered pixels of the last frame (not the clear colour).
int coveredPixels(Vantor::GPUTex::RenderTarget2D& rt) {
  Vantor::Memory::Array2D<Vantor::Math::Tuple4b> pixels;
  rt.readBack(pixels);
  int covered = 0;
  for (int y = 0; y < pixels.ysize(); ++y)
    for (int x = 0; x < pixels.xsize(); ++x)
      if (pixels(x, y) != Vantor::Math::Tuple4b(255, 255, 255, 255)) ++covered;
  return covered;
}

// A brush at a surface point: the first valid texel of the tile map.
Brush surfaceBrush(const Vantor::Memory::Array2D<TileTexel>& map) {
  Brush brush{{0.5, 0.5, 0.5}, kBrushRadius, {255, 0, 0}};
  for (int i = 0; i < map.xsize() * map.ysize(); ++i) {
    const TileTexel& t = map(i % map.xsize(), i / map.xsize());
    if (float(t[3]) != 1.0f) continue;
    for (int a = 0; a < 3; ++a) brush.center[a] = double(float(t[a]));
    break;
  }
  return brush;
}

// Valid texels of the tile map whose points lie within the brush.
int texelsInBrush(const Vantor::Memory::Array2D<TileTexel>& map, const Brush& brush) {
  int n = 0;
  for (int y = 0; y < map.ysize(); ++y) {
    for (int x = 0; x < map.xsize(); ++x) {
      const TileTexel& t = map(x, y);
      double d2 = 0.0;
      for (int a = 0; a < 3; ++a) {
        const double e = double(float(t[a])) - brush.center[a];
        d2 += e * e;
      }
      if (float(t[3]) == 1.0f && d2 < brush.radius * brush.radius) ++n;
    }
  }
  return n;
}

void printTileStatistics(CPaintTree& tree) {
  TileManager& tiles = tree.tileManager();
  const int W = tiles.resolution(), H = tiles.reportedHeight();
  std::vector<LeafRef> masters;
  tree.collectMasters(masters);
  std::vector<const TileInfo*> records;
  for (const LeafRef& m : masters) records.push_back(&tiles.tileNfo(m));
  const TileStatistics st = tileStatistics(tree.tileMap(), records);
  const auto& occupancy = tiles.occupancy();
  double occupied = 0;
  int lastRow = -1;
  for (int y = 0; y < occupancy.ysize(); ++y)
    for (int x = 0; x < occupancy.xsize(); ++x)
      if (occupancy(x, y) != 0) {
        ++occupied;
        lastRow = y;
      }
  std::printf("%zu tile records, %d tiles, reported height %d\n", records.size(), tiles.numTiles(),
              H);
  std::printf(
      "tile texels %.0f, unique %.1f %%, replicated %.1f %%, overhead %.1f %%, "
      "coverage %.1f %%, black %.1f %% of the map\n",
      st.tot, 100.0 * st.unique / st.tot, 100.0 * st.replicated / st.tot,
      100.0 - 100.0 * st.unique / st.tot, 100.0 * (st.unique + st.replicated) / st.tot,
      100.0 * st.black / st.texels);
  std::printf(
      "tile map fill: %.0f occupied texels, %.1f %% of W x W, %.1f %% of W x H, "
      "%.1f %% of W x (last occupied row + 1 = %d)\n",
      occupied, 100.0 * occupied / (double(W) * W), 100.0 * occupied / (double(W) * H),
      100.0 * occupied / (double(W) * (lastRow + 1)), lastRow + 1);
}

}  // namespace

int main(int argc, char** argv) {
  const BenchArgs args = parseBenchArgs(argc, argv, "bench_lookup");
  if (runAtBothThreadCounts(argv)) return runsFailed();
  enterSourceDir();
  testsupport::ensureGlContext(64, 64, "bench_lookup");
  initCgPrograms();
  setCgPath("./cg");
  const BenchScene s = buildScene(args);
  CPaintTree& tree = *s.built->tree;

  auto rt = Vantor::GPUTex::createRenderTarget2D(kWidth, kHeight);
  const GLuint texture = referenceTexture(tree.tileManager().resolution());
  // Red and blue in turn, so that every stroke changes its texels.
  Brush brush = surfaceBrush(tree.tileMap());
  const DabCentre centre{brush.center[0], brush.center[1], brush.center[2]};
  auto nextColour = [&brush] { std::swap(brush.color[0], brush.color[2]); };
  PaintMap& paint = tree.paintMap();
  const std::vector<BenchResult> results =
      timeAgainstReference([&] { drawReference(s, *rt, texture); },
                           {{"lookup frame", [&] { drawLookup(s, *rt); }},
                            {"brush stroke (paintStroke)",
                             [&] {
                               nextColour();
                               tree.paintStroke(brush);
                             }},
                            {"stroke on whole-map passes",
                             [&] {
                               nextColour();
                               paint.setWholeMapPasses(true);
                               tree.paintStroke(brush);
                               paint.setWholeMapPasses(false);
                             }},
                            {"pass of an open stroke (paintDabs)",
                             [&] {
                               nextColour();
                               paint.paintDabs(brush, {centre}, MirrorPlane{});
                             }}},
                           args.frames);
  paint.endStroke();
  drawLookup(s, *rt);
  const int covered = coveredPixels(*rt);

  printSceneLine(args, s);
  const Vantor::GPUTex::RenderTarget2D& target = *tree.paintRT(0);
  const double megatexels = double(target.width()) * double(target.height()) / 1e6;
  std::printf("frame %d x %d, %d covered pixels, %d frames per case, glFinish per frame\n", kWidth,
              kHeight, covered, args.frames);
  printResults(results);
  std::printf("the brush covers %d valid texels\n", texelsInBrush(tree.tileMap(), brush));
  std::printf("brush radius %g; stroke end (endStroke, stroke minus pass): %.3f ms, ratio %.2f\n",
              brush.radius, results[2].ms - results[4].ms,
              (results[2].ms - results[4].ms) / results[0].ms);
  std::printf("brush stroke: %.2f ms per million texels of the %d x %d paint map\n",
              results[2].ms / megatexels, target.width(), target.height());
  printTileStatistics(tree);
  return 0;
}
