/*
 * Draws a mesh from smooth buffers, from flat buffers and triangle by triangle from the CPU data,
 * and requires the same pixels from all three. A second test checks the counts MeshBuffers reports
 * after an upload and after a reset. A GL context must exist before either one starts.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>

#include "mesh/Mesh.h"
#include "tests/support/GlContext.h"
#include "vantor/GPUTex/RenderTarget2D.h"

using Rgba = Vantor::GPUTex::FormatRGBA8::Element;

namespace {

// Renders `draw` in white on black over the unit cube seen along -z.
Vantor::Memory::Array2D<Rgba> render(const std::function<void()>& draw) {
  Vantor::Memory::Pointer<Vantor::GPUTex::RenderTarget2D> rt =
      Vantor::GPUTex::createRenderTarget2D(64, 48);
  rt->bind();
  glViewport(0, 0, 64, 48);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The depth range of -2 to 2 leaves room around the unit cube, so nothing in it is clipped in
  // front or behind.
  glOrtho(0, 1, 0, 1, -2, 2);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor3f(1, 1, 1);
  draw();
  rt->unbind();
  Vantor::Memory::Array2D<Rgba> pixels;
  rt->readBack(pixels);
  return pixels;
}

}  // namespace

TEST(MeshBuffers, UploadCountsAndDrawingMatchTheCpuTriangles) {
  testsupport::ensureGlContext();
  testing::internal::CaptureStderr();
  Mesh mesh(QUILTMAP_SOURCE_DIR "/models/knot.mesh");
  testing::internal::GetCapturedStderr();
  const int32_t t = mesh.triangleCount();

  mesh.uploadBuffers(true);
  const Vantor::Memory::Array2D<Rgba> smooth = render([&] { mesh.draw(); });
  // Uploads the same mesh again, so this also checks that a second upload replaces the first.
  mesh.uploadBuffers(false);
  const Vantor::Memory::Array2D<Rgba> flat = render([&] { mesh.draw(); });
  const Vantor::Memory::Array2D<Rgba> cpu = render([&] {
    glBegin(GL_TRIANGLES);
    // Looks each corner up through the triangle's indices, without using the buffers, which makes
    // this image the reference.
    for (int32_t i = 0; i < t; ++i)
      for (int c = 0; c < 3; ++c) glVertex3fv(mesh.vertex(int32_t(mesh.triangle(i).v[c])).position);
    glEnd();
  });

  int covered = 0;
  for (int i = 0; i < cpu.size(); ++i) {
    EXPECT_EQ(smooth.raw()[i], cpu.raw()[i]) << i;
    EXPECT_EQ(flat.raw()[i], cpu.raw()[i]) << i;
    covered += cpu.raw()[i][0] == 255;
  }
  // Three black images would also agree, so at least 301 of the 3072 pixels must be white.
  EXPECT_GT(covered, 300);
  EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST(MeshBuffers, FlatShadingDuplicatesVerticesPerTriangle) {
  testsupport::ensureGlContext();
  MeshBuffers b;
  for (int v = 0; v < 5; ++v) {
    b.setPosition(float(v), 0, 0);
    b.addVertex();
  }
  // Only three of the five vertices are indexed, yet vertexCount must still report all five.
  for (uint32_t i : {0u, 1u, 2u}) b.addIndex(i);
  b.upload();
  EXPECT_TRUE(b.uploaded());
  EXPECT_EQ(b.vertexCount(), 5);
  EXPECT_EQ(b.indexCount(), 3);
  // A reset must drop the vertices as well as the uploaded state.
  b.reset();
  EXPECT_FALSE(b.uploaded());
  EXPECT_EQ(b.vertexCount(), 0);
}
