// The paint baked into a model's own texture coordinates: a sheet with a clean uv
// layout gives, at every vertex's uv, the colour the lookup gives at that vertex (seen
// from inside each triangle of the vertex, whose normal the lookup reads); one
// texture per material; overlapping islands are counted; a model without texture
// coordinates is refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/commands/PaintBake.h"
#include "mesh/Mesh.h"
#include "painttree/SurfaceOctree.h"
#include "tests/support/CgPrograms.h"
#include "tiles/PaintLookup.h"
#include "vantor/Errors/Errors.h"

namespace {

using Vantor::Math::Tuple4b;

struct Model {
  std::unique_ptr<Mesh> mesh;
  std::unique_ptr<SurfaceOctree> built;
};

std::string temporary(const std::string& name) { return testing::TempDir() + "/" + name; }

// A wavy sheet of n x n quads over the unit square, uv = (x, y), as OBJ; with
// `materials` the left and right halves use the materials "left" and "right".
std::string writeSheet(const std::string& name, int n, bool materials) {
  std::ostringstream obj;
  if (materials) {
    std::ofstream(temporary(name + ".mtl")) << "newmtl left\nKd 1 0 0\nnewmtl right\nKd 0 1 0\n";
    obj << "mtllib " << name << ".mtl\n";
  }
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= n; ++i) {
      const double x = double(i) / n, y = double(j) / n;
      obj << "v " << x << " " << y << " "
          << 0.5 + 0.12 * std::sin(6.28318 * x) * std::cos(6.28318 * y) << "\n";
      obj << "vt " << x << " " << y << "\n";
    }
  }
  for (int half = 0; half < (materials ? 2 : 1); ++half) {
    if (materials) obj << "usemtl " << (half == 0 ? "left" : "right") << "\n";
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        if (materials && (i < n / 2) != (half == 0)) continue;
        const int a = j * (n + 1) + i + 1, b = a + 1, c = a + n + 2, d = a + n + 1;
        obj << "f " << a << "/" << a << " " << b << "/" << b << " " << c << "/" << c << "\n";
        obj << "f " << a << "/" << a << " " << c << "/" << c << " " << d << "/" << d << "\n";
      }
    }
  }
  const std::string path = temporary(name + ".obj");
  std::ofstream(path) << obj.str();
  return path;
}

// `path` loaded and built at depth 6 with the initial paint and one soft dab.
Model buildModel(const std::string& path) {
  testsupport::ensureCgPrograms();
  if (chdir(QUILTMAP_SOURCE_DIR) != 0) std::abort();  // paint.cg
  Model m;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  m.mesh = std::make_unique<Mesh>(path);
  m.built = buildSurfaceOctree(m.mesh->polygonList(false), 256u, OctreeSettings{6, 0.5f, ""});
  Brush brush{{0.4, 0.45, 0.5}, 0.2, {230, 40, 20}};
  brush.hardness = 0.0;
  brush.opacity = 0.6;
  m.built->tree->paintStroke(brush);
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  return m;
}

TEST(PaintBake, AtEveryVertexTheBakedColourIsTheLookupsColour) {
  Model m = buildModel(writeSheet("sheet", 24, false));
  CPaintTree& tree = *m.built->tree;
  const int W = 512, H = 512;
  const std::vector<BakedTexture> baked = bakePaint(*m.mesh, tree, W, H, false, 8, "sheet");
  ASSERT_EQ(baked.size(), 1u);
  EXPECT_EQ(baked[0].writtenTwice, 0);
  EXPECT_GT(baked[0].written, W * H * 9 / 10);
  Vantor::Memory::Array2D<Tuple4b> paint;
  tree.readPaint(paint);
  const std::vector<CPolygon> polygons = m.mesh->polygonList(false);
  int checked = 0, close = 0;
  for (int32_t t = 0; t < m.mesh->triangleCount(); ++t) {
    const CPolygon& poly = polygons[size_t(t)];
    for (int c = 0; c < 3; ++c) {
      // A point at the corner, a tenth of the way towards each other corner, and its uv.
      CVertex p(0, 0, 0);
      double uv[2] = {0, 0};
      for (int k = 0; k < 3; ++k) {
        const double w = k == c ? 0.8 : 0.1;
        p = p + poly.vertex(k) * w;
        const MeshVertex& v = m.mesh->vertex(int32_t(m.mesh->triangle(t).v[k]));
        uv[0] += w * v.uv[0];
        uv[1] += w * v.uv[1];
      }
      int x = 0, y = 0;
      ASSERT_TRUE(paintTexel(*tree.root(), tree.tileManager(), p, poly.normal(c), x, y));
      const int bx = std::min(W - 1, int(uv[0] * W)), by = std::min(H - 1, int((1 - uv[1]) * H));
      const auto& got = baked[0].image.pixel(bx, by);
      int most = 0;
      for (int k = 0; k < 3; ++k)
        most = std::max(most, std::abs(int(got[k]) - int(paint(x, y)[k])));
      ++checked;
      close += most <= 6;
    }
  }
  std::fprintf(stderr, "%d of %d vertex corners within 6 levels\n", close, checked);
  EXPECT_GE(close, checked * 98 / 100);
}

TEST(PaintBake, OneTexturePerMaterialAndOverlapsCounted) {
  Model m = buildModel(writeSheet("halves", 16, true));
  const std::vector<BakedTexture> baked =
      bakePaint(*m.mesh, *m.built->tree, 128, 128, false, 8, "halves");
  std::vector<std::string> names;
  for (const BakedTexture& b : baked)
    if (b.written > 0) names.push_back(b.material);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"left", "right"}));
  EXPECT_EQ(bakedFileName("/out/paint.png", "left"), "/out/paint_left.png");
  EXPECT_EQ(bakedFileName("/out/paint.png", "a b/c"), "/out/paint_a_b_c.png");
  EXPECT_EQ(bakedFileName("/out/paint.png", ""), "/out/paint.png");

  // Two triangles on the same uv: the second writes every texel again.
  std::ofstream(temporary("twice.obj"))
      << "v 0.1 0.1 0.2\nv 0.9 0.1 0.2\nv 0.1 0.9 0.2\nv 0.1 0.1 0.8\nv 0.9 0.1 0.8\n"
         "v 0.1 0.9 0.8\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\nf 4/1 5/2 6/3\n";
  Model twice = buildModel(temporary("twice.obj"));
  const std::vector<BakedTexture> both =
      bakePaint(*twice.mesh, *twice.built->tree, 64, 64, false, 0, "twice");
  ASSERT_EQ(both.size(), 1u);
  EXPECT_EQ(both[0].writtenTwice, both[0].written);
}

TEST(PaintBake, AModelWithoutTextureCoordinatesIsRefused) {
  std::ofstream(temporary("plain.obj")) << "v 0.1 0.1 0.5\nv 0.9 0.1 0.5\nv 0.1 0.9 0.5\nf 1 2 3\n";
  Model m = buildModel(temporary("plain.obj"));
  std::string message;
  try {
    bakePaint(*m.mesh, *m.built->tree, 64, 64, false, 8, "plain.obj");
  } catch (const Vantor::Errors::Fatal& e) {
    message = e.message();
  }
  EXPECT_EQ(message,
            "plain.obj: the model has no texture coordinates to bake into; --export FILE.glb "
            "gives a textured model without them");
}

}  // namespace
