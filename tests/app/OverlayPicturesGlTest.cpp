// The overlays drawn their fast way against the picture of the way the view drew them
// before, in the same run: the bundled knot at depth 6 in the window's first view and
// from close by, 1024 x 768, read back and compared pixel by pixel (apart: more than 16
// levels). The wireframe now comes with the surface from the corner coordinates of the
// mesh's triangles; it was a second pass of the driver's smooth black lines, each
// triangle's edges in polygon line mode over the surface, whose pixels along a line
// come out a little darker or lighter (each edge drawn for both its triangles, some
// pixels lost to the surface's depth, half a pixel past the silhouette). The lines
// lie where they lay: the pictures are apart at most half as much as the line pass's
// picture and the surface without lines are. The pictures stay in the test's
// temporary folder for a look.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/Globals.h"
#include "app/input/ViewManipulator.h"
#include "app/startup/WindowState.h"
#include "app/view/NormalView.h"
#include "mesh/Mesh.h"
#include "painttree/SurfaceOctree.h"
#include "tests/support/CgPrograms.h"
#include "vantor/GPUTex/RenderTarget2D.h"

namespace {

using Image = Vantor::Memory::Array2D<Vantor::Math::Tuple4b>;
constexpr int kWidth = 1024, kHeight = 768;

struct Model {
  std::unique_ptr<Mesh> mesh;
  std::unique_ptr<SurfaceOctree> built;
};

Model buildKnot() {
  testsupport::ensureCgPrograms();
  if (chdir(QUILTMAP_SOURCE_DIR) != 0) std::abort();  // paint.cg
  Model m;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  m.mesh = std::make_unique<Mesh>("models/knot.mesh");
  m.mesh->uploadBuffers(false);
  m.built = buildSurfaceOctree(m.mesh->polygonList(false), 256u, OctreeSettings{6, 0.5f, ""});
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  return m;
}

// The wireframe as the view drew it before: every triangle's edges as smooth black
// lines, offset towards the eye, over the surface drawn without it.
void drawWireframeLines() {
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glPolygonOffset(-2.0f, 0.0f);
  glEnable(GL_POLYGON_OFFSET_LINE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glColor3d(0, 0, 0);
  glPushMatrix();
  g_Mesh->draw();
  glPopMatrix();
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDisable(GL_POLYGON_OFFSET_LINE);
  glDisable(GL_LINE_SMOOTH);
  glDisable(GL_BLEND);
}

// Pixels whose largest channel difference is above 16 levels.
int pixelsApart(const Image& a, const Image& b) {
  int apart = 0;
  for (int y = 0; y < a.ysize(); ++y) {
    for (int x = 0; x < a.xsize(); ++x) {
      int most = 0;
      for (int c = 0; c < 3; ++c)
        most = std::max(most, std::abs(int(a(x, y)[c]) - int(b(x, y)[c])));
      if (most > 16) ++apart;
    }
  }
  return apart;
}

// Pixels that are not the white background.
int covered(const Image& a) {
  int n = 0;
  for (int y = 0; y < a.ysize(); ++y)
    for (int x = 0; x < a.xsize(); ++x)
      if (a(x, y)[0] != 255 || a(x, y)[1] != 255 || a(x, y)[2] != 255) ++n;
  return n;
}

// `image` as a binary PPM in the test's temporary folder, top row first.
void savePicture(const Image& image, const std::string& name) {
  std::ofstream out(testing::TempDir() + "/" + name + ".ppm", std::ios::binary);
  out << "P6\n" << image.xsize() << " " << image.ysize() << "\n255\n";
  for (int y = image.ysize() - 1; y >= 0; --y)
    for (int x = 0; x < image.xsize(); ++x)
      out.write(reinterpret_cast<const char*>(&image(x, y)[0]), 3);
}

TEST(OverlayPictures, TheWireframeWithTheSurfaceShowsTheLinePassPicture) {
  Model m = buildKnot();
  g_Mesh = m.mesh.get();
  g_PaintTree = m.built->tree.get();
  g_ScreenWidth = kWidth;
  g_ScreenHeight = kHeight;
  setFixedGlState();
  glClearColor(1, 1, 1, 1);
  auto rt = Vantor::GPUTex::createRenderTarget2D(kWidth, kHeight);
  for (const float distance : {1.0f, 0.5f}) {
    setInitialView();
    ViewManipulator::centre() = Vantor::Math::Tuple3f(0.5f, 0.5f, 0.5f);
    ViewManipulator::translation()[2] *= distance;
    Image plain, lines, withSurface;
    rt->bind();
    g_Wireframe = false;
    drawNormalView(false);
    rt->readBack(plain);
    drawWireframeLines();
    rt->readBack(lines);
    g_Wireframe = true;
    drawNormalView(false);
    rt->readBack(withSurface);
    rt->unbind();
    g_Wireframe = false;

    const std::string at = distance == 1.0f ? "first_view" : "close";
    savePicture(lines, "wireframe_lines_" + at);
    savePicture(withSurface, "wireframe_with_surface_" + at);
    const int apart = pixelsApart(lines, withSurface), seen = covered(lines);
    const int withoutLines = pixelsApart(lines, plain);
    std::printf(
        "[OverlayPictures] wireframe, %s: %d of %d pixels apart (%.2f %% of the frame); "
        "the surface without lines: %d\n",
        at.c_str(), apart, seen, 100.0 * apart / (kWidth * kHeight), withoutLines);
    EXPECT_GT(seen, kWidth * kHeight / 20) << at;
    EXPECT_LE(2 * apart, withoutLines) << at;
  }
}

}  // namespace
