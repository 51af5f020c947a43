// Whole builds on small test surfaces: sampling, the encoding against CPU walks of
// the octree, the main fragment program's lookup on the GPU and the paint passes.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "gputree/CgPrograms.h"
#include "octree/FaceDirections.h"
#include "platform/cg/Cg.h"
#include "platform/cg/CgGL.h"
#include "tests/tiles/TilesFixture.h"
#include "tiles/GpuEncoding.h"
#include "vantor/CppHelpers/Format.h"
#include "vantor/Errors/LibraryErrors.h"
#include "vantor/GPUTex/RenderTarget2D.h"

namespace {

using tilestest::Built;
using Vantor::Math::Tuple4b;
using Image = Vantor::Memory::Array2D<Tuple4b>;

CBox cellOf(const LeafRef& L) { return L.node->childBox(L.ijk[0], L.ijk[1], L.ijk[2]); }

CVertex positionAt(CPaintTree& tree, int x, int y) {
  const TileTexel t = tree.maps().texelAt(x, y);
  return CVertex(float(t[0]), float(t[1]), float(t[2]));
}

std::vector<LeafRef> masters(CPaintTree& tree) {
  std::vector<LeafRef> m;
  tree.collectMasters(m);
  return m;
}

// Order of first appearance of each text in `s`; fails when one is missing.
void expectInOrder(const std::string& s, const std::vector<std::string>& texts) {
  size_t at = 0;
  for (const std::string& t : texts) {
    const size_t found = s.find(t, at);
    ASSERT_NE(found, std::string::npos) << "missing after " << at << ": " << t << "\n" << s;
    at = found + t.size();
  }
}

// The expected initial paint of a tile map texel: its normal as colour, validity as alpha.
Tuple4b normalColour(CPaintTree& tree, int x, int y) {
  const Vantor::Math::Tuple3f n = tree.maps().normalAt(x, y);
  auto c = [](float v) { return uint8_t(int((v + 1) * 0.5 * 255)); };
  return Tuple4b(c(n[0]), c(n[1]), c(n[2]),
                 uint8_t(int(float(tree.maps().texelAt(x, y)[3]) * 255)));
}

// ---- A flat square facing +Z ----

class FlatSquare : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The square z = 0.3 across the whole cube (beyond its edges, so that the rays on
    // the cube's border meet it), two triangles, normal +Z.
    const CVertex n(0, 0, 1);
    const double lo = -0.25, hi = 1.25;
    std::vector<CPolygon> square(2);
    for (const CVertex& p : {CVertex(lo, lo, 0.3), CVertex(hi, lo, 0.3), CVertex(hi, hi, 0.3)})
      square[0].addVertex(p, n);
    for (const CVertex& p : {CVertex(lo, lo, 0.3), CVertex(hi, hi, 0.3), CVertex(lo, hi, 0.3)})
      square[1].addVertex(p, n);
    s_Built = tilestest::buildMesh(square, 3).release();
  }
  static void TearDownTestSuite() { delete s_Built; }
  static Built* s_Built;
};
Built* FlatSquare::s_Built = nullptr;

TEST_F(FlatSquare, ConsoleOutputInOrder) {
  const Built& b = *s_Built;
  expectInOrder(b.err, {"Building octree (maxdepth = 3, mincoverage = 0.50) ... ",
                        "done.\n",
                        "      ===>> number of foldovers 0 <<===\n",
                        "spliting (boundary) ...\n",
                        "merging ",
                        "4 cubes, 4 tiles\n",
                        "Minres   = 4\nMaxdepth = 3\n",
                        "[TileManager] max level 3\n",
                        "[TileManager] 4 leaves (4 continuous broods)\n",
                        "[TileManager] allocating tiles [",
                        "[TileManager] sampling tiles [",
                        "fixing up bilinear [",
                        "          stored pixels = 1156.000000, used pixels = 1024.000000\n",
                        "     ==>> total pixel coverage         100.0 % <<==\n",
                        "     ==>>       pixel replication      11.4 % <<==\n",
                        "     ==>>       unique pixels          88.6 % <<==\n",
                        "     ==>>       pixel overhead         11.4 % <<==\n",
                        "percent black = ",
                        "******************************************************\n",
                        " depth 0, 0 leaves, 0 nodes\n",
                        " depth 1, 4 leaves, 0 nodes\n",
                        "[2 1 1] -> memory : 32 bytes, 0 KB\n",
                        "BEST unfolding sizes are: 2^3, 1^3(x0), 1^3(x0) => 0 KB\n",
                        "******************************************************\n",
                        "Sending octree to GPU ... done.\n",
                        "\n  Node size             = 2\n",
                        "  Indirection pool size = 64x64x64\n\n",
                        "  Tree depth            = 1\n",
                        "  Tree num nodes        = 1\n",
                        "  Tree num leaves       = 8\n",
                        "  Allocated memory = 8 MB\n",
                        "  Used memory      = 32 bytes\n",
                        "  Min memory      = ",
                        "  Tilemap memory  = ",
                        "  uv-map memory   = 0 bytes\n",
                        "  TOTAL memory    = "});
  const int W = s_Built->tree->tileManager().resolution();
  expectInOrder(b.out, {"[TileManager] tile map resolution is " + std::to_string(W) + "x",
                        "[TileManager - layout construction]: ", "[TileManager - tile sampling]: ",
                        "[cov] min = 0.885813, max = 0.885813, avg = 0.885813, num = 4\n",
                        "[CPaintTree::CPaintTree]: "});
}

TEST_F(FlatSquare, ReportHoldsTheBuildsFigures) {
  const BuildReport& r = s_Built->tree->report();
  EXPECT_EQ(r.foldovers, 0);
  EXPECT_EQ(r.passes.boundarySplits.back(), 0);
  EXPECT_EQ(r.passes.balanceSplits.back(), 0);
  EXPECT_EQ(r.cubes, 4);
  EXPECT_EQ(r.tiles, 4);
  EXPECT_EQ(r.layout.leaves, 4);
  EXPECT_EQ(r.layout.broods, 4);
  EXPECT_EQ(r.layout.restarts, 0);
  EXPECT_EQ(r.layout.width, s_Built->tree->tileManager().resolution());
  EXPECT_EQ(r.layout.tileMapBytes, s_Built->tree->tileManager().tileMapMemory());
  EXPECT_EQ(r.pixels.stored, 1156.0);
  EXPECT_EQ(r.pixels.used, 1024.0);
  EXPECT_EQ(r.pixels.count, 4);
  EXPECT_NEAR(r.pixels.minCoverage, 0.885813, 1e-6);
  EXPECT_EQ(r.octreeBytes, 32);
  for (double seconds : r.seconds) EXPECT_GE(seconds, 0.0);
}

TEST_F(FlatSquare, EveryTileTexelSeesTheSquare) {
  CPaintTree& tree = *s_Built->tree;
  for (const LeafRef& L : masters(tree)) {
    const TileInfo& t = tree.tileManager().tileNfo(L);
    ASSERT_EQ(L.fid, 16);
    ASSERT_EQ(t.size, 17);  // depth 1: res 16
    const CBox cell = cellOf(L);
    const CVertex m = cell.corner(0, 0, 0);
    for (int j = 0; j < t.size; ++j) {
      for (int k = 0; k < t.size; ++k) {
        const int x = t.x + 4 * t.size + k, y = t.y + j;
        const TileTexel& texel = tree.tileMap()(x, y);
        ASSERT_EQ(float(texel[3]), 1.0f) << k << " " << j;
        EXPECT_EQ(float(texel[0]), float(m.x() + 0.5 * k / 16));
        EXPECT_EQ(float(texel[1]), float(m.y() + 0.5 * j / 16));
        EXPECT_EQ(float(texel[2]), float(Vantor::CppHelpers::half(0.3f)));
        EXPECT_EQ(tree.normals()(x, y), Vantor::Math::Tuple3f(0, 0, 1));
      }
    }
    // The leaf data, the uv map texel and the leaf colour in the octree texture.
    const CPaintNode::LeafData& d = L.node->leafData(L.ijk[0], L.ijk[1], L.ijk[2]);
    EXPECT_EQ(d.tileX, float(t.x));
    EXPECT_EQ(d.tileY, float(t.y));
    EXPECT_EQ(d.u, t.u);
    EXPECT_EQ(d.v, t.v);
    EXPECT_EQ(tree.uvMap()(t.u, t.v), uvTexel(t));
    EXPECT_EQ(leafColor(t), Tuple4b(16, t.u, t.v, 4));
    EXPECT_EQ(L.node->hrdwNode()->getLeafColor(L.ijk[0], L.ijk[1], L.ijk[2]),
              Tuple4b(16, t.u, t.v, 4));
  }
}

TEST_F(FlatSquare, InitialPaintIsTheNormalColours) {
  CPaintTree& tree = *s_Built->tree;
  EXPECT_EQ(tree.currentRT(), 1);
  const Image paint = tilestest::readPaint(tree, 0);
  for (int y = 0; y < paint.ysize(); ++y)
    for (int x = 0; x < paint.xsize(); ++x)
      ASSERT_EQ(paint(x, y), normalColour(tree, x, y)) << x << " " << y;
  // Texels of no tile have a zero normal: (127, 127, 127, 0).
  EXPECT_EQ(normalColour(tree, paint.xsize() - 1, paint.ysize() - 1), Tuple4b(127, 127, 127, 0));
}

TEST_F(FlatSquare, TileMapTextureIsTheMapOverThePaintSquare) {
  CPaintTree& tree = *s_Built->tree;
  const int W = tree.tileMap().xsize();
  ASSERT_LT(tree.tileMap().ysize(), W);
  GLint w = 0, h = 0;
  glBindTexture(GL_TEXTURE_2D, tree.tileMapTexture());
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  ASSERT_EQ(w, W);
  ASSERT_EQ(h, W);
  std::vector<float> texels(size_t(W) * W * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
  for (int y = 0; y < W; ++y)
    for (int x = 0; x < W; ++x)
      for (int c = 0; c < 4; ++c)
        ASSERT_EQ(texels[(size_t(y) * W + x) * 4 + c], float(tree.maps().texelAt(x, y)[c]))
            << x << " " << y;
}

// ---- A surface seen in the +X tile that faces +Y ----

TEST(TileSampling, InvalidWhereTheNormalFacesAnotherWay) {
  // Sheets facing +X at x = 0.3 and 0.55, and one at x = 0.65 whose normal is
  // dominantly +Y. A +X tile of a cell holding the last two sees the slanted one first.
  const double l = std::sqrt(0.3 * 0.3 + 0.9 * 0.9);
  const CVertex slanted(0.3 / l, 0.9 / l, 0);
  auto b = tilestest::buildSheets(
      {tilestest::plane(0, 0.3, CVertex(1, 0, 0)), tilestest::plane(0, 0.55, CVertex(1, 0, 0)),
       tilestest::plane(0, 0.65, slanted)},
      2);
  CPaintTree& tree = *b->tree;
  int invalid = 0, valid = 0;
  for (const LeafRef& L : masters(tree)) {
    if ((L.fid & 1) == 0) continue;
    const TileInfo& t = tree.tileManager().tileNfo(L);
    for (int j = 0; j < t.size; ++j) {
      for (int k = 0; k < t.size; ++k) {
        const TileTexel& texel = tree.tileMap()(t.x + k, t.y + j);
        const float x = float(texel[0]);
        const auto& n = tree.normals()(t.x + k, t.y + j);
        if (float(texel[3]) == 1.0f) {
          EXPECT_TRUE(x == float(Vantor::CppHelpers::half(0.3f)) ||
                      x == float(Vantor::CppHelpers::half(0.55f)))
              << x;
          EXPECT_EQ(n, Vantor::Math::Tuple3f(1, 0, 0));
          ++valid;
        } else if (x != 0.0f) {
          // Kept with the slanted sheet's point and normal, but invalid for +X.
          EXPECT_EQ(x, float(Vantor::CppHelpers::half(0.65f)));
          EXPECT_NEAR(n[1], slanted.y(), 1e-6);
          ++invalid;
        }
      }
    }
  }
  EXPECT_GT(invalid, 0);
  EXPECT_GT(valid, 0);
}

// ---- A box: the encoding, the GPU lookup, the paint ----

class Box : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_Built = tilestest::buildMesh(tilestest::box(0.23, 0.71), 5).release();
  }
  static void TearDownTestSuite() { delete s_Built; }
  static Built* s_Built;
};
Built* Box::s_Built = nullptr;

// What the level texel of the cell (X, Y, Z) at depth `dg` must be, found by walking
// the octree from the root; `node` receives the node of a pointer texel.
Tuple4b expectedTexel(CPaintTree& tree, int X, int Y, int Z, int dg, CPaintNode*& node) {
  node = nullptr;
  CPaintNode* n = tree.root();
  for (int d = 1; d <= dg; ++d) {
    const int s = dg - d;
    const int i = (X >> s) & 1, j = (Y >> s) & 1, k = (Z >> s) & 1;
    if (n->isLeaf(i, j, k)) {
      const LeafRef m = n->master(i, j, k);
      const TileInfo& t = tree.tileManager().tileNfo(m);
      return Tuple4b(m.fid, t.u, t.v, 1 << s);
    }
    CPaintNode* c = n->child(i, j, k);
    if (c == nullptr) return Tuple4b(0, 0, 0, 0);
    if (d == dg) {
      node = c;
      return Tuple4b(0, 0, 0, 0);
    }
    n = c;
  }
  return Tuple4b(0, 0, 0, 0);
}

TEST_F(Box, EveryGridTexelAgainstTheOctree) {
  CPaintTree& tree = *s_Built->tree;
  const int* depths = tree.gridDepths();
  const int e = depths[2];
  ASSERT_GE(e, 3);
  int edge[3];
  for (int g = 0; g < 3; ++g) edge[g] = 1 << (depths[g] - (g == 0 ? 0 : depths[g - 1]));
  std::vector<std::set<int64_t>> reached(3);
  std::map<CPaintNode*, std::pair<int, int>> brickOf[3];
  const int cells = 1 << e;
  for (int Z = 0; Z < cells; ++Z) {
    for (int Y = 0; Y < cells; ++Y) {
      for (int X = 0; X < cells; ++X) {
        int bx = 0, by = 0;
        for (int g = 0; g < 3; ++g) {
          const int s = e - depths[g];
          const int cx = X >> s, cy = Y >> s, cz = Z >> s;
          const int tx = cx % edge[g] + bx * edge[g], ty = cy % edge[g] + by * edge[g],
                    tz = cz % edge[g];
          const Tuple4b texel = tree.grid(g)(tx, ty, tz);
          reached[g].insert((int64_t(tz) * 4096 + ty) * 4096 + tx);
          CPaintNode* node;
          const Tuple4b expected = expectedTexel(tree, cx, cy, cz, depths[g], node);
          if (node == nullptr) {
            ASSERT_EQ(texel, expected) << g << " " << cx << " " << cy << " " << cz;
            break;
          }
          // A node of the level depth: one brick of the next grid, its own.
          ASSERT_LT(g, 2);
          ASSERT_EQ(texel[3], 0);
          ASSERT_EQ(texel[2], 0);
          const auto brick = std::make_pair(int(texel[0]), int(texel[1]));
          const auto known = brickOf[g].emplace(node, brick);
          ASSERT_EQ(known.first->second, brick);
          bx = texel[0];
          by = texel[1];
        }
      }
    }
  }
  // Distinct bricks per node, and nothing written outside the texels a lookup reaches.
  for (int g = 0; g < 2; ++g) {
    std::set<std::pair<int, int>> bricks;
    for (const auto& nb : brickOf[g]) bricks.insert(nb.second);
    EXPECT_EQ(bricks.size(), brickOf[g].size());
  }
  for (int g = 0; g < 3; ++g) {
    const auto& grid = tree.grid(g);
    for (int z = 0; z < grid.zsize(); ++z)
      for (int y = 0; y < grid.ysize(); ++y)
        for (int x = 0; x < grid.xsize(); ++x)
          if (reached[g].count((int64_t(z) * 4096 + y) * 4096 + x) == 0) {
            ASSERT_EQ(grid(x, y, z), Tuple4b(0, 0, 0, 0)) << g << " " << x << " " << y << " " << z;
          }
  }
}

// Distinct colours for distinct keys.
Tuple4b hashColour(uint32_t key) {
  key = key * 2654435761u + 12345u;
  key ^= key >> 13;
  key *= 2246822519u;
  return Tuple4b(uint8_t(key), uint8_t(key >> 8), uint8_t(key >> 16), 255);
}

// Uploads `image` and makes it the paint.
void setPaint(CPaintTree& tree, const Image& image) {
  Vantor::GPUTex::Tex2DRGBA texture(image);
  tree.copyIntoPaint(texture.texture());
}

// Draws through the octree programs into a fresh w x h target; `draw` issues the
// geometry. Returns the target's pixels.
template <class F>
Image drawThroughPrograms(CPaintTree& tree, int w, int h, F&& draw) {
  auto rt = Vantor::GPUTex::createRenderTarget2D(w, h);
  rt->bind();
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  tree.hrdwTree()->bind();
  draw();
  tree.hrdwTree()->unbind();
  rt->unbind();
  Image pixels;
  rt->readBack(pixels);
  return pixels;
}

// Lighting of the main program: a light at the eye, eye-space normal n.
float lighting(const CVertex& eyeNormal) {
  CVertex n = eyeNormal;
  n.unit();
  return 0.25f + 0.75f * float(std::max(0.0, n.z()));
}

TEST_F(Box, FragmentLookupReadsThePaintTexelOfTheSurfacePoint) {
  CPaintTree& tree = *s_Built->tree;
  const int W = tree.tileManager().resolution();
  // Every paint texel its own colour.
  Image paint;
  paint.allocate(W, W);
  for (int y = 0; y < W; ++y)
    for (int x = 0; x < W; ++x) paint(x, y) = hashColour(uint32_t(y * W + x));
  setPaint(tree, paint);

  // Surface points at tile texel centres inside their cells, with their normals.
  struct Sample {
    CVertex p, n;
    int x, y;
  };
  std::vector<Sample> samples;
  for (const LeafRef& L : masters(tree)) {
    const TileInfo& t = tree.tileManager().tileNfo(L);
    for (int f = 0; f < 6; ++f) {
      if (((L.fid >> f) & 1) == 0) continue;
      for (int j = 1; j < t.size - 1; ++j)
        for (int k = 1; k < t.size - 1; ++k) {
          const int x = t.x + f * t.size + k, y = t.y + j;
          if (float(tree.tileMap()(x, y)[3]) != 1.0f) continue;
          const CVertex p = positionAt(tree, x, y);
          const CBox cell = cellOf(L);
          const CVertex lo = cell.corner(0, 0, 0), hi = cell.corner(1, 1, 1);
          bool inside = true;
          for (int a = 0; a < 3; ++a)
            if (p[a] <= lo[a] + 1e-4 || p[a] >= hi[a] - 1e-4) inside = false;
          if (!inside) continue;
          const auto& n = tree.normals()(x, y);
          samples.push_back(Sample{p, CVertex(n[0], n[1], n[2]), x, y});
        }
    }
  }
  ASSERT_GT(samples.size(), 500u);
  if (samples.size() > 4096) samples.resize(4096);

  // The CPU lookup finds the texel that the sample came from.
  for (const Sample& s : samples) {
    int x, y;
    ASSERT_TRUE(tilestest::cpuLookup(tree, s.p, s.n, x, y));
    ASSERT_EQ(x, s.x);
    ASSERT_EQ(y, s.y);
  }

  // One point per pixel: the screen place is the pixel, the looked-up point p.
  const Image pixels = drawThroughPrograms(tree, 64, 64, [&] {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 64, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    tree.hrdwTree()->trackMatrices();
    glBegin(GL_POINTS);
    for (size_t i = 0; i < samples.size(); ++i) {
      const Sample& s = samples[i];
      glTexCoord3d(s.p.x(), s.p.y(), s.p.z());
      glNormal3d(s.n.x(), s.n.y(), s.n.z());
      glVertex2d(double(i % 64) + 0.5, double(i / 64) + 0.5);
    }
    glEnd();
  });
  int bad = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const Sample& s = samples[i];
    const Tuple4b got = pixels(int(i % 64), int(i / 64));
    const Tuple4b want = paint(s.x, s.y);
    const float light = lighting(s.n);
    for (int c = 0; c < 3; ++c)
      if (std::abs(float(got[c]) - float(want[c]) * light) > 2.0f) {
        if (++bad < 5) ADD_FAILURE() << "sample " << i << " channel " << c << ": " << int(got[c]);
      }
  }
  EXPECT_EQ(bad, 0);
}

TEST_F(Box, DrawnMeshShowsTheTileOfEachPixel) {
  CPaintTree& tree = *s_Built->tree;
  const int W = tree.tileManager().resolution();
  // Each tile one colour: bilinear filtering stays inside a tile, so every surface
  // point shows its tile's colour.
  Image paint;
  paint.allocate(W, W);
  paint.fill(Tuple4b(0, 0, 0, 0));
  int id = 0;
  for (const auto& entry : tree.tileManager().tiles()) {
    const TileInfo& t = entry.second;
    for (int f = 0; f < 6; ++f, ++id) {
      if (((t.leaf.fid >> f) & 1) == 0) continue;
      for (int j = 0; j < t.size; ++j)
        for (int k = 0; k < t.size; ++k)
          paint(t.x + f * t.size + k, t.y + j) = hashColour(uint32_t(id));
    }
  }
  setPaint(tree, paint);

  const std::vector<CPolygon> polygons = tilestest::box(0.23, 0.71);
  const int w = 160, h = 160;
  GLdouble model[16], projection[16];
  GLint viewport[4] = {0, 0, w, h};
  std::vector<float> depth(size_t(w) * h);
  const Image pixels = drawThroughPrograms(tree, w, h, [&] {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.6, 0.6, -0.6, 0.6, 0.1, 5);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.47 + 1.3, 0.47 + 1.0, 0.47 + 0.8, 0.47, 0.47, 0.47, 0, 1, 0);
    tree.hrdwTree()->trackMatrices();
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glBegin(GL_TRIANGLES);
    for (const CPolygon& poly : polygons)
      for (int c = 0; c < 3; ++c) {
        const CVertex& p = poly.vertex(c);
        const CVertex& n = poly.normal(c);
        glNormal3d(n.x(), n.y(), n.z());
        glTexCoord3d(p.x(), p.y(), p.z());
        glVertex3d(p.x(), p.y(), p.z());
      }
    glEnd();
    glReadPixels(0, 0, w, h, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
  });

  int covered = 0, matched = 0;
  for (int py = 0; py < h; ++py) {
    for (int px = 0; px < w; ++px) {
      const float z = depth[size_t(py) * w + px];
      if (z >= 1.0f) continue;
      ++covered;
      double p[3];
      gluUnProject(px + 0.5, py + 0.5, z, model, projection, viewport, &p[0], &p[1], &p[2]);
      // The box face the point lies on gives the normal.
      int axis = 0, side = 0;
      double best = 1e9;
      for (int a = 0; a < 3; ++a)
        for (int s = 0; s < 2; ++s) {
          const double d = std::abs(p[a] - (s == 0 ? 0.23 : 0.71));
          if (d < best) {
            best = d;
            axis = a;
            side = s;
          }
        }
      double nn[3] = {0, 0, 0};
      nn[axis] = side == 0 ? -1 : 1;
      const CVertex n(nn[0], nn[1], nn[2]);
      int x, y;
      if (!tilestest::cpuLookup(tree, CVertex(p[0], p[1], p[2]), n, x, y)) continue;
      const CVertex eyeNormal(model[0] * n.x() + model[4] * n.y() + model[8] * n.z(),
                              model[1] * n.x() + model[5] * n.y() + model[9] * n.z(),
                              model[2] * n.x() + model[6] * n.y() + model[10] * n.z());
      const float light = lighting(eyeNormal);
      const Tuple4b got = pixels(px, py), want = paint(x, y);
      bool same = true;
      for (int c = 0; c < 3; ++c)
        if (std::abs(float(got[c]) - float(want[c]) * light) > 3.0f) same = false;
      if (same) ++matched;
    }
  }
  ASSERT_GT(covered, 5000);
  // Pixels on cell borders may fall into the neighbouring cell on either side.
  EXPECT_GT(double(matched) / covered, 0.97) << matched << " of " << covered;
}

TEST_F(Box, PingPongAndBrush) {
  CPaintTree& tree = *s_Built->tree;
  // Start from the normal colours in target 0, shown; the next pass writes target 1.
  const int W = tree.tileManager().resolution();
  Image normals;
  normals.allocate(W, W);
  for (int y = 0; y < W; ++y)
    for (int x = 0; x < W; ++x) normals(x, y) = normalColour(tree, x, y);
  if (tree.currentRT() == 0) setPaint(tree, normals);  // one pass to get back in phase
  setPaint(tree, normals);
  ASSERT_EQ(tree.currentRT(), 0);
  setPaint(tree, normals);
  ASSERT_EQ(tree.currentRT(), 1);

  // A stroke changes exactly the texels whose position lies within the radius.
  const double centre[3] = {0.23, 0.5, 0.4};
  const double radius = 0.09;
  tree.paintStroke(Brush{{centre[0], centre[1], centre[2]}, radius, {255, 0, 128}});
  EXPECT_EQ(tree.currentRT(), 0);
  const Image first = tilestest::readPaint(tree, 1);
  int inside = 0;
  for (int y = 0; y < W; ++y) {
    for (int x = 0; x < W; ++x) {
      const CVertex p = positionAt(tree, x, y);
      const double d = (p - CVertex(centre[0], centre[1], centre[2])).length();
      if (std::abs(d - radius) < 1e-5) continue;
      const Tuple4b before = normals(x, y);
      const Tuple4b want = d < radius ? Tuple4b(255, 0, 128, before[3]) : before;
      ASSERT_EQ(first(x, y), want) << x << " " << y << " d " << d;
      if (d < radius) ++inside;
    }
  }
  EXPECT_GT(inside, 20);

  // The parameter holds the bytes times 1/255.
  float colour[3] = {0, 0, 0};
  CGparameter p = cgGetNamedEffectParameter(tree.paintEffect().shader().effect(), "BrushColor");
  ASSERT_EQ(cgGetParameterValuefr(p, 3, colour), 3);
  EXPECT_EQ(colour[0], 1.0f);
  EXPECT_EQ(colour[1], 0.0f);
  EXPECT_NEAR(colour[2], 0.50196f, 1e-5);
  EXPECT_EQ(colour[2], 128.0f * (1.0f / 255.0f));

  // A second stroke elsewhere reads the first result and writes target 0.
  const double other[3] = {0.71, 0.3, 0.6};
  tree.paintStroke(Brush{{other[0], other[1], other[2]}, radius, {0, 255, 0}});
  EXPECT_EQ(tree.currentRT(), 1);
  const Image second = tilestest::readPaint(tree, 0);
  for (int y = 0; y < W; ++y) {
    for (int x = 0; x < W; ++x) {
      const double d = (positionAt(tree, x, y) - CVertex(other[0], other[1], other[2])).length();
      if (std::abs(d - radius) < 1e-5) continue;
      const Tuple4b before = first(x, y);
      ASSERT_EQ(second(x, y), d < radius ? Tuple4b(0, 255, 0, before[3]) : before);
    }
  }
}

// ---- Cells files ----

std::string writeCells(const char* name, int32_t R, int32_t N,
                       const std::vector<std::vector<int16_t>>& records) {
  const std::string path = testing::TempDir() + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(&R, 4, 1, f);
  std::fwrite(&N, 4, 1, f);
  for (const auto& r : records) std::fwrite(r.data(), 2, r.size(), f);
  std::fclose(f);
  return path;
}

TEST(CellsPaint, RecordColoursTheTexelsOfItsCell) {
  const std::string path = writeCells("cells_gl.bin", 256, 1, {{128, 0, 255, 40, 50, 60}});
  auto b = tilestest::buildSheets({tilestest::plane(2, 0.999, CVertex(0, 0, 1))}, 3, path);
  CPaintTree& tree = *b->tree;
  EXPECT_NE(b->err.find("[CPaintTree::initPaintMap] loading paint from '" + path + "'"),
            std::string::npos);
  EXPECT_EQ(tree.currentRT(), 1);
  const Image paint = tilestest::readPaint(tree, 0);
  int coloured = 0;
  for (int y = 0; y < paint.ysize(); ++y) {
    for (int x = 0; x < paint.xsize(); ++x) {
      const TileTexel t = tree.maps().texelAt(x, y);
      const bool inCell = int(256 * float(t[0])) == 128 && int(256 * float(t[1])) == 0 &&
                          int(256 * float(t[2])) == 255;
      const Tuple4b want =
          inCell ? Tuple4b(40, 50, 60, uint8_t(int(float(t[3]) * 255))) : Tuple4b(0, 0, 0, 0);
      ASSERT_EQ(paint(x, y), want) << x << " " << y;
      if (inCell) ++coloured;
    }
  }
  // The texel at (0.5, 0, 0.999) belongs to the tiles of the two cells beside x = 0.5.
  EXPECT_GE(coloured, 1);
}

TEST(CellsPaint, ShortFileAndAbsurdCount) {
  // Header only, and a count far beyond the file: the build ends normally.
  for (const std::string& path :
       {writeCells("cells_short.bin", 256, 3, {}),
        writeCells("cells_absurd_gl.bin", 256, 0x7fffffff, {{1, 2, 3, 4, 5, 6}})}) {
    auto b = tilestest::buildSheets({tilestest::plane(2, 0.3, CVertex(0, 0, 1))}, 2, path);
    EXPECT_NE(b->err.find("Sending octree to GPU ... done.\n"), std::string::npos);
    const Image paint = tilestest::readPaint(*b->tree, 0);
    // No sampled texel truncates to cell (0, 0, 0) or (1, 2, 3): all black.
    for (int y = 0; y < paint.ysize(); ++y)
      for (int x = 0; x < paint.xsize(); ++x) ASSERT_EQ(paint(x, y), Tuple4b(0, 0, 0, 0));
  }
}

}  // namespace

// ---- Program reload ----

// A reload binds the paint the user sees, destroys the programs it replaces, and keeps
// the programs in use when the new source does not compile.
TEST(ProgramReload, ShowsThePaintTheUserSeesAndKeepsWorkingPrograms) {
  auto b = tilestest::buildMesh(tilestest::box(0.23, 0.71), 3);
  CPaintTree& tree = *b->tree;
  auto bound = [&] {
    return cgGLGetTextureParameter(cgGetNamedParameter(tree.hrdwTree()->mainProgram(), "PaintMap"));
  };
  auto shown = [&] { return tree.paintRT(1 - tree.currentRT())->texture(); };
  testing::internal::CaptureStderr();

  // Right after the build, and after a stroke.
  const CGprogram first = tree.hrdwTree()->mainProgram();
  tree.rebindPrograms();
  EXPECT_EQ(bound(), shown());
  EXPECT_FALSE(cgIsProgram(first));
  tree.paintStroke(Brush{{0.3, 0.3, 0.71}, 0.1, {255, 0, 0}});
  tree.rebindPrograms();
  EXPECT_EQ(bound(), shown());

  // A folder whose main program does not compile.
  const std::string source = QUILTMAP_SOURCE_DIR "/cg";
  char folder[] = "/tmp/reload-test-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string root = folder;
  for (const char* sub : {"/brindle", "/quiltmap"}) mkdir((root + sub).c_str(), 0700);
  auto copy = [&](const std::string& name, const std::string& text) {
    std::FILE* f = std::fopen((root + "/" + name).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  };
  for (const char* name : {"brindle/vp_tree.cg", "brindle/fp_color_tree.cg"})
    copy(name, Vantor::CppHelpers::loadFileIntoString((source + "/" + name).c_str()));
  copy("quiltmap/fp_quiltmap.cg", "float4 main() : COLOR { return undeclared; }\n");
  const CGprogram working = tree.hrdwTree()->mainProgram();
  setCgPath(folder);
  // The loader's error, or the Cg error handler's once the paint effect installed it.
  bool refused = false;
  try {
    tree.rebindPrograms();
  } catch (const Vantor::Errors::Fatal&) {
    refused = true;
  } catch (const CBrindleException&) {
    refused = true;
  }
  EXPECT_TRUE(refused);
  setCgPath(source.c_str());
  EXPECT_EQ(tree.hrdwTree()->mainProgram(), working);
  EXPECT_TRUE(cgIsProgram(working));
  EXPECT_EQ(bound(), shown());
  testing::internal::GetCapturedStderr();
  std::system(("rm -rf " + root).c_str());
}
