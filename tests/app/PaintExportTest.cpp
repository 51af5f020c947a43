// The export of the painted mesh on the bundled knot, built as start-up builds it
// (depth 6, maxres 256, flat normals): the PLY file read back holds the mesh with
// the initial colours, and after a brush stroke over one half, red there only.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/commands/PaintExport.h"
#include "painttree/SurfaceOctree.h"
#include "tests/support/CgPrograms.h"
#include "vantor/Errors/Errors.h"

namespace {

// A PLY file of the export's layout, read back by its header.
struct Ply {
  std::string header;
  struct Vertex {
    float p[3], n[3];
    uint8_t rgb[3];
  };
  std::vector<Vertex> vertices;
  std::vector<std::array<uint32_t, 3>> faces;
};

// Reads `path`; fails the test on a header other than the export's or a short file.
Ply readPly(const std::string& path) {
  Ply ply;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  EXPECT_NE(f, nullptr) << path;
  if (f == nullptr) return ply;
  std::vector<unsigned char> bytes;
  for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
  std::fclose(f);
  const std::string text(bytes.begin(), bytes.end());
  const size_t end = text.find("end_header\n");
  EXPECT_NE(end, std::string::npos);
  if (end == std::string::npos) return ply;
  ply.header = text.substr(0, end + 11);
  int nv = 0, nf = 0;
  std::sscanf(ply.header.c_str() + ply.header.find("element vertex"), "element vertex %d", &nv);
  std::sscanf(ply.header.c_str() + ply.header.find("element face"), "element face %d", &nf);
  size_t at = ply.header.size();
  EXPECT_EQ(bytes.size(), at + size_t(nv) * 27 + size_t(nf) * 13);
  if (bytes.size() != at + size_t(nv) * 27 + size_t(nf) * 13) return ply;
  for (int v = 0; v < nv; ++v, at += 27) {
    Ply::Vertex r;
    std::memcpy(r.p, &bytes[at], 12);
    std::memcpy(r.n, &bytes[at + 12], 12);
    std::memcpy(r.rgb, &bytes[at + 24], 3);
    ply.vertices.push_back(r);
  }
  for (int t = 0; t < nf; ++t, at += 13) {
    EXPECT_EQ(bytes[at], 3);
    std::array<uint32_t, 3> face;
    std::memcpy(face.data(), &bytes[at + 1], 12);
    ply.faces.push_back(face);
  }
  return ply;
}

class PaintExport : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    testsupport::ensureCgPrograms();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    s_Mesh = new Mesh(QUILTMAP_SOURCE_DIR "/models/knot.mesh");
    s_Mesh->uploadBuffers(false);
    OctreeSettings settings{6, 0.5f, ""};
    settings.paintSource = QUILTMAP_SOURCE_DIR "/paint.cg";
    s_Built = buildSurfaceOctree(s_Mesh->polygonList(false), 256u, settings).release();
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    g_Mesh = s_Mesh;
    g_PaintTree = s_Built->tree.get();
  }
  static void TearDownTestSuite() {
    g_Mesh = nullptr;
    g_PaintTree = nullptr;
    delete s_Built;
    delete s_Mesh;
  }
  // The export into a file of the test's folder, read back.
  static Ply exported(const std::string& name) {
    const std::string path = testing::TempDir() + name;
    testing::internal::CaptureStderr();
    exportPaintedMesh(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[export] colouring vertices [.....................]\n[export] wrote " + path +
                  " (4800 vertices, 9600 triangles)\n");
    return readPly(path);
  }
  static Mesh* s_Mesh;
  static SurfaceOctree* s_Built;
};
Mesh* PaintExport::s_Mesh = nullptr;
SurfaceOctree* PaintExport::s_Built = nullptr;

TEST_F(PaintExport, UnpaintedThenHalfRed) {
  // Unpainted: the mesh as loaded, each vertex coloured by the initial paint, the
  // normal as colour ((n + 1) / 2) 255. The flat faces around a vertex turn up to 9
  // degrees from its normal: about 20 units.
  const Ply initial = exported("knot_initial.ply");
  ASSERT_EQ(initial.vertices.size(), 4800u);
  ASSERT_EQ(initial.faces.size(), 9600u);
  EXPECT_NE(initial.header.find("property uchar red\nproperty uchar green\nproperty uchar blue\n"),
            std::string::npos);
  for (int32_t v = 0; v < s_Mesh->vertexCount(); ++v) {
    const MeshVertex& m = s_Mesh->vertex(v);
    for (int a = 0; a < 3; ++a) {
      ASSERT_EQ(initial.vertices[v].p[a], m.position[a]) << v;
      ASSERT_NEAR(initial.vertices[v].rgb[a], (m.normal[a] + 1.0f) / 2.0f * 255.0f, 32.0f) << v;
    }
  }
  for (int32_t t = 0; t < s_Mesh->triangleCount(); ++t) {
    for (int c = 0; c < 3; ++c) ASSERT_EQ(initial.faces[t][c], s_Mesh->triangle(t).v[c]) << t;
  }

  // A brush so large that its sphere is the half space x < 0.5 near the model.
  Brush brush;
  brush.center[0] = 0.5 - 1000.0;
  brush.center[1] = brush.center[2] = 0.5;
  brush.radius = 1000.0;
  brush.color[0] = 255;
  s_Built->tree->paintStroke(brush);
  const Ply painted = exported("knot_half.ply");
  ASSERT_EQ(painted.vertices.size(), 4800u);
  // Away from the cut by more than a coarse cell, a vertex is red or keeps its colour.
  int red = 0, kept = 0;
  for (size_t v = 0; v < painted.vertices.size(); ++v) {
    const Ply::Vertex& p = painted.vertices[v];
    const uint8_t* before = initial.vertices[v].rgb;
    if (p.p[0] < 0.45f) {
      EXPECT_TRUE(p.rgb[0] == 255 && p.rgb[1] == 0 && p.rgb[2] == 0) << v;
      ++red;
    } else if (p.p[0] > 0.55f) {
      EXPECT_TRUE(std::memcmp(p.rgb, before, 3) == 0) << v;
      EXPECT_FALSE(p.rgb[0] == 255 && p.rgb[1] == 0 && p.rgb[2] == 0) << v;
      ++kept;
    }
  }
  EXPECT_GT(red, 1500);
  EXPECT_GT(kept, 1500);
}

TEST_F(PaintExport, AFileThatCannotBeWrittenIsAFatalError) {
  const std::string path = testing::TempDir() + "no_such_folder/knot.ply";
  try {
    exportPaintedMesh(path.c_str());
    ADD_FAILURE() << "no error";
  } catch (const Vantor::Errors::Fatal& e) {
    EXPECT_EQ(std::string(e.message()), "Unable to save " + path + " (No such file or directory)");
  }
}

}  // namespace
