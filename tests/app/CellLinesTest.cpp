// The leaf cells of the tree view drawn from their buffer against the picture of every
// leaf box drawn edge by edge in immediate mode, as the view drew it before: the same
// state (smooth, blended, fogged grey lines, depth-tested against the mesh), the
// bundled knot at depth 6 seen from close by, read back and compared pixel for pixel.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <unistd.h>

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

// The mesh into the depth buffer, then `lines` in the cell state of the tree view, from
// a view close enough that cells of every depth are many pixels wide.
Image drawCells(Vantor::GPUTex::RenderTarget2D& rt, const Mesh& mesh,
                const std::function<void()>& lines) {
  testsupport::FrameView view;
  view.eye[0] = 0.6;
  view.eye[1] = 0.45;
  view.eye[2] = 0.7;
  testsupport::beginOffscreenFrame(rt, view);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  mesh.draw();
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  drawInCellState(lines);
  glDisable(GL_LINE_SMOOTH);
  Image image;
  rt.readBack(image);
  rt.unbind();
  return image;
}

TEST(CellLines, TheBufferDrawsThePictureOfEveryLeafBox) {
  Knot knot = buildKnot();
  CPaintNode& root = *knot.built->tree->root();
  std::vector<LeafRef> leaves;
  root.collectLeaves(leaves);
  const std::vector<float> vertices = cellEdgeVertices(root);
  ASSERT_EQ(vertices.size(), leaves.size() * 12 * 6);

  VertexBuffer buffer(VertexBuffer::Layout::Lines);
  buffer.upload(vertices);
  EXPECT_EQ(buffer.vertexCount(), int(leaves.size() * 24));
  auto rt = Vantor::GPUTex::createRenderTarget2D(kSize, kSize);
  const Image boxes = drawCells(*rt, *knot.mesh, [&] {
    for (const LeafRef& L : leaves) L.node->childBox(L.ijk[0], L.ijk[1], L.ijk[2]).draw();
  });
  const Image drawn = drawCells(*rt, *knot.mesh, [&] { buffer.draw(); });

  int lines = 0, differing = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (boxes(x, y) != Vantor::Math::Tuple4b(255, 255, 255, 255)) ++lines;
      if (boxes(x, y) != drawn(x, y)) ++differing;
    }
  }
  EXPECT_GT(lines, kSize * kSize / 20);  // the view shows many cells
  EXPECT_EQ(differing, 0);
}

TEST(CellLines, AnEmptyBufferDrawsNothing) {
  testsupport::ensureCgPrograms();
  VertexBuffer buffer(VertexBuffer::Layout::Lines);
  buffer.draw();  // before any upload
  buffer.upload({});
  EXPECT_EQ(buffer.vertexCount(), 0);
  buffer.draw();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
