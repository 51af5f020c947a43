// The leaf cells of the tree view drawn as the quads of their edges against the picture
// of every leaf box drawn edge by edge as GL's smooth lines, as the view drew it before
// (blended, fogged grey lines, depth-tested against the mesh): the bundled knot at
// depth 6 seen from close by and from inside a cell (edges cut at the near plane), read
// back and compared pixel by pixel (apart: more than 16 levels in a channel).
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/view/CellEdges.h"
#include "app/view/VertexBuffer.h"
#include "mesh/Mesh.h"
#include "octree/CBox.h"
#include "painttree/SurfaceOctree.h"
#include "tests/support/CgPrograms.h"
#include "tests/support/OffscreenFrame.h"
#include "vantor/GPUTex/RenderTarget2D.h"

namespace {

using Image = Vantor::Memory::Array2D<Vantor::Math::Tuple4b>;
constexpr int kSize = 512;

struct Knot {
  std::unique_ptr<Mesh> mesh;
  std::unique_ptr<SurfaceOctree> built;
};

Knot buildKnot() {
  testsupport::ensureCgPrograms();
  if (chdir(QUILTMAP_SOURCE_DIR) != 0) std::abort();  // paint.cg
  Knot k;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  k.mesh = std::make_unique<Mesh>("models/knot.mesh");
  k.mesh->uploadBuffers(false);
  k.built = buildSurfaceOctree(k.mesh->polygonList(false), 256u, OctreeSettings{6, 0.5f, ""});
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  return k;
}

// The tree view's state of the cell lines before: smooth blended lines one pixel wide,
// linear fog from 1.1 to 10.5, grey 128/255.
void drawInLineState(const std::function<void()>& draw) {
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glLineWidth(1.0f);
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_FOG);
  glFogf(GL_FOG_START, 1.1f);
  glFogf(GL_FOG_END, 10.5f);
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glColor3f(0.5019608f, 0.5019608f, 0.5019608f);
  draw();
  glDisable(GL_FOG);
  glDisable(GL_BLEND);
  glDisable(GL_LINE_SMOOTH);
}

// The mesh into the depth buffer, then `lines`, seen from `eye` towards the cube's
// centre.
Image drawCells(Vantor::GPUTex::RenderTarget2D& rt, const Mesh& mesh, const double (&eye)[3],
                const std::function<void()>& lines) {
  testsupport::FrameView view;
  for (int a = 0; a < 3; ++a) view.eye[a] = eye[a];
  testsupport::beginOffscreenFrame(rt, view);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  mesh.draw();
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  lines();
  Image image;
  rt.readBack(image);
  rt.unbind();
  return image;
}

// The pixels of `before` that are not white, and those where `after` is more than 16
// levels away in a channel.
struct Count {
  int lines = 0, apart = 0;
};
Count compare(const Image& before, const Image& after) {
  Count n;
  for (int y = 0; y < before.ysize(); ++y) {
    for (int x = 0; x < before.xsize(); ++x) {
      if (before(x, y) != Vantor::Math::Tuple4b(255, 255, 255, 255)) ++n.lines;
      int most = 0;
      for (int c = 0; c < 3; ++c)
        most = std::max(most, std::abs(int(before(x, y)[c]) - int(after(x, y)[c])));
      if (most > 16) ++n.apart;
    }
  }
  return n;
}

TEST(CellLines, TheEdgeQuadsDrawThePictureOfEveryLeafBoxAsSmoothLines) {
  Knot knot = buildKnot();
  CPaintNode& root = *knot.built->tree->root();
  std::vector<LeafRef> leaves;
  root.collectLeaves(leaves);
  const std::vector<float> quads = cellEdgeQuads(root);
  // The edges that leaves share come once.
  ASSERT_EQ(quads.size() % 32, 0u);
  EXPECT_LT(quads.size() / 32, leaves.size() * 12);

  VertexBuffer buffer(VertexBuffer::Layout::EdgeQuads);
  buffer.upload(quads);
  EXPECT_EQ(buffer.vertexCount(), int(quads.size() / 8));
  auto rt = Vantor::GPUTex::createRenderTarget2D(kSize, kSize);
  CellEdgeLines edges;
  const struct {
    const char* name;
    double eye[3];
  } kViews[] = {{"close by", {0.6, 0.45, 0.7}}, {"inside the cube", {0.5, 0.52, 0.55}}};
  for (const auto& view : kViews) {
    const Image boxes = drawCells(*rt, *knot.mesh, view.eye, [&] {
      drawInLineState([&] {
        for (const LeafRef& L : leaves) L.node->childBox(L.ijk[0], L.ijk[1], L.ijk[2]).draw();
      });
    });
    const Image drawn = drawCells(*rt, *knot.mesh, view.eye,
                                  [&] { edges.draw(buffer, testsupport::FrameView().nearPlane); });
    const Count n = compare(boxes, drawn);
    std::printf("[CellLines] %s: %d line pixels, %d pixels apart (%.3f %% of the frame)\n",
                view.name, n.lines, n.apart, 100.0 * n.apart / (kSize * kSize));
    EXPECT_GT(n.lines, kSize * kSize / 20) << view.name;  // the view shows many cells
    EXPECT_LE(n.apart * 100, kSize * kSize) << view.name;
  }
}

// A fan of edges from just behind the eye to far in front of it: each is cut where the
// near plane cuts GL's line.
TEST(CellLines, EdgesThroughTheNearPlaneAreCutWhereGlClipsTheirLines) {
  testsupport::ensureCgPrograms();
  const double eye[3] = {1.0, 1.0, 1.0};
  CVertex forward(-1.0, -1.0, -1.0), u(1.0, -1.0, 0.0), v(1.0, 1.0, -2.0);
  forward.unit();
  u.unit();
  v.unit();
  const CVertex from(eye[0], eye[1], eye[2]);
  std::vector<std::pair<CVertex, CVertex>> edges;
  for (int i = -3; i <= 3; ++i) {
    for (int j = -3; j <= 3; ++j) {
      const CVertex side = u * double(i) + v * double(j);
      edges.emplace_back(from - forward * 0.05 + side * 0.01, from + forward * 0.8 + side * 0.1);
    }
  }
  std::vector<float> quads;
  for (const auto& e : edges) appendEdgeQuad(e.first, e.second, quads);
  VertexBuffer buffer(VertexBuffer::Layout::EdgeQuads);
  buffer.upload(quads);

  auto rt = Vantor::GPUTex::createRenderTarget2D(kSize, kSize);
  testsupport::FrameView view;
  for (int a = 0; a < 3; ++a) view.eye[a] = eye[a];
  const auto picture = [&](const std::function<void()>& lines) {
    testsupport::beginOffscreenFrame(*rt, view);
    lines();
    Image image;
    rt->readBack(image);
    rt->unbind();
    return image;
  };
  const Image glLines = picture([&] {
    drawInLineState([&] {
      glBegin(GL_LINES);
      for (const auto& e : edges) {
        glVertex3d(e.first[0], e.first[1], e.first[2]);
        glVertex3d(e.second[0], e.second[1], e.second[2]);
      }
      glEnd();
    });
  });
  CellEdgeLines lines;
  const Image drawn = picture([&] { lines.draw(buffer, view.nearPlane); });
  const Count n = compare(glLines, drawn);
  std::printf("[CellLines] through the near plane: %d line pixels, %d apart\n", n.lines, n.apart);
  EXPECT_GT(n.lines, 2000);
  EXPECT_LE(n.apart * 100, n.lines);
}

TEST(CellLines, AnEmptyBufferDrawsNothing) {
  testsupport::ensureCgPrograms();
  VertexBuffer buffer(VertexBuffer::Layout::EdgeQuads);
  buffer.draw();  // before any upload
  buffer.upload({});
  EXPECT_EQ(buffer.vertexCount(), 0);
  buffer.draw();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
