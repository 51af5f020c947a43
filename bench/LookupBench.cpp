// Cost of the tile lookup on the bundled knot (octree depth 6, maxres 256, built as
// start-up builds it), drawn at 1024 x 768 into an off-screen target:
// - the mesh through the octree programs (the lookup) against the same mesh drawn
//   lit with a plain 2D texture of the tile map's size, texture coordinates from the
//   position (the same vertex buffers), glFinish after every frame;
// - one brush pass (CPaintTree::paintStroke at a surface point) against one frame;
// - the tile statistics of the build (unique pixels, overhead) and the fill of the
//   tile map (occupied texels over W x W and over W x H).
// Needs a display (a freeglut window); runs from the repository root (paint.cg, cg/),
// wherever it is started.
// Usage: bench_lookup [frames per case, default 300]

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "gputree/CgPrograms.h"
#include "mesh/Mesh.h"
#include "painttree/SurfaceOctree.h"
#include "tests/support/GlContext.h"
#include "tiles/TileManager.h"
#include "tiles/TileSampling.h"
#include "vantor/GPUTex/RenderTarget2D.h"

namespace {

constexpr int kDepth = 6;
constexpr int kWidth = 1024, kHeight = 768;
constexpr double kBrushRadius = 0.02;  // the program's default brush

struct Scene {
  Mesh* mesh = nullptr;
  std::unique_ptr<SurfaceOctree> built;
  CPaintTree* tree = nullptr;
};

// The window (for the GL context), the programs and the whole build.
Scene setUp() {
  if (chdir(QUILTMAP_SOURCE_DIR) != 0) std::exit(1);
  testsupport::ensureGlContext(64, 64, "bench_lookup");
  initCgPrograms();
  setCgPath("./cg");

  Scene s;
  s.mesh = new Mesh("models/knot.mesh");
  s.mesh->uploadBuffers(false);
  s.built = buildSurfaceOctree(s.mesh->polygonList(false), 1u << (kDepth + 2),
                               OctreeSettings{kDepth, 0.5f, ""});
  s.tree = s.built->tree.get();
  return s;
}

// The view of both cases: the whole knot, seen from a corner direction.
void loadView() {
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, double(kWidth) / double(kHeight), 0.1, 1000.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0.5 + 0.9, 0.5 + 0.7, 0.5 + 0.95, 0.5, 0.5, 0.5, 0, 1, 0);
}

void beginFrame(Vantor::GPUTex::RenderTarget2D& rt) {
  rt.bind();
  glViewport(0, 0, kWidth, kHeight);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  loadView();
}

// The mesh through the octree programs, as the normal view draws it.
void drawLookup(const Scene& s, Vantor::GPUTex::RenderTarget2D& rt) {
  beginFrame(rt);
  CHrdwTree* hrdw = s.tree->hrdwTree();
  hrdw->bind();
  hrdw->trackMatrices();
  s.mesh->draw();
  hrdw->unbind();
  rt.unbind();
}

// The reference: the mesh lit, with a plain texture.
void drawReference(const Scene& s, Vantor::GPUTex::RenderTarget2D& rt, GLuint texture) {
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

// A w x w RGBA8 texture of some colours, linear filtering.
GLuint referenceTexture(int w) {
  std::vector<unsigned char> texels(size_t(w) * size_t(w) * 4);
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<unsigned char>(i * 37);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, w, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

// Milliseconds per call of `step` over `count` calls after a few unmeasured ones,
// each followed by glFinish.
double timeEach(int count, const std::function<void()>& step) {
  for (int i = 0; i < 5; ++i) step();
  glFinish();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    step();
    glFinish();
  }
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / count;
}

// Covered pixels of the lookup frame (not the clear colour).
int coveredPixels(Vantor::GPUTex::RenderTarget2D& rt) {
  Vantor::Memory::Array2D<Vantor::Math::Tuple4b> pixels;
  rt.readBack(pixels);
  int covered = 0;
  for (int y = 0; y < pixels.ysize(); ++y)
    for (int x = 0; x < pixels.xsize(); ++x)
      if (pixels(x, y) != Vantor::Math::Tuple4b(255, 255, 255, 255)) ++covered;
  return covered;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  if (frames < 1) {
    std::fprintf(stderr, "usage: bench_lookup [frames per case]\n");
    return 1;
  }
  const Scene s = setUp();
  CPaintTree& tree = *s.tree;
  TileManager& tiles = tree.tileManager();
  const int W = tiles.resolution(), H = tiles.reportedHeight();

  // Frames.
  auto rt = Vantor::GPUTex::createRenderTarget2D(kWidth, kHeight);
  const GLuint texture = referenceTexture(W);
  const double reference = timeEach(frames, [&] { drawReference(s, *rt, texture); });
  const double lookup = timeEach(frames, [&] { drawLookup(s, *rt); });
  const int covered = coveredPixels(*rt);

  // Brush passes at a surface point: the first valid texel of the tile map.
  double centre[3] = {0.5, 0.5, 0.5};
  const auto& map = tree.tileMap();
  for (int i = 0; i < map.xsize() * map.ysize(); ++i) {
    const TileTexel& t = map(i % map.xsize(), i / map.xsize());
    if (float(t[3]) != 1.0f) continue;
    for (int a = 0; a < 3; ++a) centre[a] = double(float(t[a]));
    break;
  }
  const Brush red{{centre[0], centre[1], centre[2]}, kBrushRadius, {255, 0, 0}};
  const double brush = timeEach(frames, [&] { tree.paintStroke(red); });

  // Tile statistics and the fill of the tile map.
  std::vector<LeafRef> masters;
  tree.collectMasters(masters);
  std::vector<const TileInfo*> records;
  for (const LeafRef& m : masters) records.push_back(&tiles.tileNfo(m));
  const TileStatistics st = tileStatistics(map, records);
  const auto& occupancy = tiles.occupancy();
  double occupied = 0;
  int lastRow = -1;
  for (int y = 0; y < occupancy.ysize(); ++y)
    for (int x = 0; x < occupancy.xsize(); ++x)
      if (occupancy(x, y) != 0) {
        ++occupied;
        lastRow = y;
      }

  std::printf(
      "\nknot, depth %d: %zu tile records, %d tiles, tile map %d x %d (reported height %d)\n",
      kDepth, records.size(), tiles.numTiles(), W, W, H);
  std::printf("frame %d x %d, %d covered pixels, %d frames per case, glFinish per frame\n", kWidth,
              kHeight, covered, frames);
  std::printf("%-36s %10s %8s\n", "case", "ms", "ratio");
  std::printf("%-36s %10.3f %8.2f\n", "reference frame (plain 2D texture)", reference, 1.0);
  std::printf("%-36s %10.3f %8.2f   (goal <= 1.50)\n", "lookup frame", lookup, lookup / reference);
  std::printf("%-36s %10.3f %8.2f   (against the lookup frame)\n", "brush pass (paintStroke)",
              brush, brush / lookup);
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
  return 0;
}
