// The textured export read by other tools: the .glb and .gltf of a model of several
// meshes under node transforms pass the Khronos glTF validator (tools/gltf-validate)
// with no error and no warning; the .obj set loads back through the asset import
// library with every triangle and its texture; and the model drawn with plain texture
// mapping from the window's camera, lit as the window lights the mesh, shows what the
// window's normal view shows.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <assimp/Importer.hpp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/Globals.h"
#include "app/commands/GltfFile.h"
#include "app/commands/ObjFile.h"
#include "app/commands/TexturedModel.h"
#include "app/input/ViewManipulator.h"
#include "app/startup/WindowState.h"
#include "app/view/NormalView.h"
#include "mesh/Mesh.h"
#include "painttree/SurfaceOctree.h"
#include "tests/support/CgPrograms.h"
#include "vantor/GPUTex/RenderTarget2D.h"

namespace {

using Image = Vantor::Memory::Array2D<Vantor::Math::Tuple4b>;

struct Model {
  std::unique_ptr<Mesh> mesh;
  std::unique_ptr<SurfaceOctree> built;
};

// `path` loaded and built as start-up builds it at `depth` (flat normals), painted
// with a few dabs so that the paint is not only the normals' colours.
Model buildModel(const std::string& path, int depth) {
  testsupport::ensureCgPrograms();
  if (chdir(QUILTMAP_SOURCE_DIR) != 0) std::abort();  // paint.cg
  Model m;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  m.mesh = std::make_unique<Mesh>(path);
  m.mesh->uploadBuffers(false);
  m.built = buildSurfaceOctree(m.mesh->polygonList(false), uint32_t(4) << depth,
                               OctreeSettings{depth, 0.5f, ""});
  const double dabs[3][3] = {{0.2, 0.5, 0.5}, {0.5, 0.8, 0.5}, {0.7, 0.3, 0.6}};
  for (const auto& c : dabs) {
    Brush brush{{c[0], c[1], c[2]}, 0.08, {230, 40, 20}};
    m.built->tree->paintStroke(brush);
  }
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  return m;
}

std::string temporary(const std::string& name) { return testing::TempDir() + "/" + name; }

// The validator's counts of `file`: errors and warnings; -1 when it did not run.
void validate(const std::string& file, int& errors, int& warnings) {
  const std::string command = std::string(QUILTMAP_SOURCE_DIR) + "/tools/gltf-validate '" + file +
                              "' > '" + file + ".report'";
  const int status = std::system(command.c_str());
  errors = warnings = -1;
  std::ifstream in(file + ".report");
  std::string line;
  while (std::getline(in, line)) {
    int n = 0;
    if (std::sscanf(line.c_str(), " \"numErrors\": %d", &n) == 1) errors = n;
    if (std::sscanf(line.c_str(), " \"numWarnings\": %d", &n) == 1) warnings = n;
  }
  if (errors != 0 || warnings != 0) {
    std::ifstream report(file + ".report");
    std::fprintf(stderr, "validator status %d:\n%s\n", status,
                 std::string(std::istreambuf_iterator<char>(report), {}).c_str());
  }
}

// A glTF of two meshes (a box and a tetrahedron) under nodes with translation,
// rotation and scale, one of them a child of the other: the shape of a model as tools
// write it.
std::string writeSeveralMeshes() {
  const float box[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                           {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  const uint16_t boxFaces[36] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                 2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 0, 4, 7, 0, 7, 3};
  const float tetra[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const uint16_t tetraFaces[12] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
  std::string bin;
  auto put = [&bin](const void* data, size_t size) {
    bin.append(static_cast<const char*>(data), size);
  };
  put(box, sizeof box);                // 0: 96 bytes
  put(boxFaces, sizeof boxFaces);      // 96: 72 bytes
  put(tetra, sizeof tetra);            // 168: 48 bytes
  put(tetraFaces, sizeof tetraFaces);  // 216: 24 bytes
  const std::string path = temporary("several.gltf");
  std::ofstream(temporary("several.bin"), std::ios::binary) << bin;
  std::ofstream(path) << R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],
"nodes":[{"mesh":0,"translation":[2,0,0],"scale":[1,2,1],"children":[1]},
 {"mesh":1,"translation":[0,3,1],"rotation":[0,0.3826834,0,0.9238795]}],
"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]},
 {"primitives":[{"attributes":{"POSITION":2},"indices":3}]}],
"accessors":[{"bufferView":0,"componentType":5126,"count":8,"type":"VEC3","min":[0,0,0],"max":[1,1,1]},
 {"bufferView":1,"componentType":5123,"count":36,"type":"SCALAR"},
 {"bufferView":2,"componentType":5126,"count":4,"type":"VEC3","min":[0,0,0],"max":[1,1,1]},
 {"bufferView":3,"componentType":5123,"count":12,"type":"SCALAR"}],
"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":96},{"buffer":0,"byteOffset":96,"byteLength":72},
 {"buffer":0,"byteOffset":168,"byteLength":48},{"buffer":0,"byteOffset":216,"byteLength":24}],
"buffers":[{"byteLength":240,"uri":"several.bin"}]})";
  return path;
}

TEST(TexturedExport, GltfOfSeveralMeshesPassesTheValidator) {
  Model m = buildModel(writeSeveralMeshes(), 5);
  g_Mesh = m.mesh.get();
  const TexturedModel model = texturedModel(*m.mesh, *m.built->tree, false);
  EXPECT_EQ(model.trianglesIn, 16);
  EXPECT_GE(model.pieces, 16);
  for (const bool unlit : {false, true}) {
    for (const char* name : {"several.glb", "several_out.gltf"}) {
      const std::string file = temporary(name);
      writeGltf(file.c_str(), model, std::string(name).find(".glb") != std::string::npos, unlit);
      int errors = 0, warnings = 0;
      validate(file, errors, warnings);
      EXPECT_EQ(errors, 0) << file;
      EXPECT_EQ(warnings, 0) << file;
    }
  }
}

TEST(TexturedExport, ObjLoadsBackWithItsTrianglesAndTexture) {
  Model m = buildModel(QUILTMAP_SOURCE_DIR "/models/knot.mesh", 6);
  const TexturedModel model = texturedModel(*m.mesh, *m.built->tree, false);
  const std::string file = temporary("knot_out.obj");
  writeObj(file.c_str(), model);
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(file, aiProcess_Triangulate);
  ASSERT_NE(scene, nullptr) << importer.GetErrorString();
  size_t triangles = 0;
  for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
    triangles += scene->mMeshes[i]->mNumFaces;
    EXPECT_TRUE(scene->mMeshes[i]->HasTextureCoords(0));
  }
  EXPECT_EQ(triangles, model.triangleCount());
  bool textured = false;
  for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
    aiString texture;
    if (scene->mMaterials[i]->GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS) {
      textured = std::string(texture.C_Str()) == "knot_out.png";
    }
  }
  EXPECT_TRUE(textured);
  EXPECT_EQ(access(temporary("knot_out.png").c_str(), R_OK), 0);
}

// The textured model drawn with its texture (no lookup; `minify` the minification
// filter, linear magnification), lit as the main fragment program lights the paint:
// (0.25 + 0.75 max(0, n.z)) with the eye-space normal n, under the matrices set.
void drawTextured(const TexturedModel& model, GLint minify) {
  static const char* kVertex =
      "varying vec3 normal; varying vec2 uv;\n"
      "void main() { gl_Position = ftransform(); normal = gl_NormalMatrix * gl_Normal;"
      " uv = gl_MultiTexCoord0.xy; }\n";
  static const char* kFragment =
      "uniform sampler2D paint; varying vec3 normal; varying vec2 uv;\n"
      "void main() { float d = clamp(normalize(normal).z, 0.0, 1.0);"
      " gl_FragColor = vec4(texture2D(paint, uv).rgb * (0.25 + 0.75 * d), 1.0); }\n";
  const GLuint program = glCreateProgram();
  for (const auto& [kind, text] :
       {std::pair{GL_VERTEX_SHADER, kVertex}, std::pair{GL_FRAGMENT_SHADER, kFragment}}) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    glDeleteShader(shader);
  }
  glLinkProgram(program);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, model.parts[0].texture.w(), model.parts[0].texture.h(), 0,
               GL_RGB, GL_UNSIGNED_BYTE, model.parts[0].texture.raw());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minify);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "paint"), 0);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, model.positions.data());
  glNormalPointer(GL_FLOAT, 0, model.normals.data());
  glTexCoordPointer(2, GL_FLOAT, 0, model.uvs.data());
  glDrawElements(GL_TRIANGLES, GLsizei(model.parts[0].indices.size()), GL_UNSIGNED_INT,
                 model.parts[0].indices.data());
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glUseProgram(0);
  glDeleteTextures(1, &texture);
  glDeleteProgram(program);
}

// The share of covered pixels (not the white background in either) whose channels
// differ by at most 3, and the number of covered pixels.
double sameShare(const Image& a, const Image& b, int& covered) {
  covered = 0;
  int same = 0;
  for (int y = 0; y < a.ysize(); ++y) {
    for (int x = 0; x < a.xsize(); ++x) {
      const Vantor::Math::Tuple4b &p = a(x, y), &q = b(x, y);
      const bool white =
          p[0] == 255 && p[1] == 255 && p[2] == 255 && q[0] == 255 && q[1] == 255 && q[2] == 255;
      if (white) continue;
      ++covered;
      bool close = true;
      for (int c = 0; c < 3; ++c) close = close && std::abs(int(p[c]) - int(q[c])) <= 3;
      same += close;
    }
  }
  return covered > 0 ? double(same) / covered : 0.0;
}

// Both pictures of `m` at the window's first view, 1024 x 768, the textured one with
// the minification filter `minify`; the share of covered pixels within 3 levels.
double renderedBackShare(Model& m, const std::string& name, GLint minify) {
  g_Mesh = m.mesh.get();
  g_PaintTree = m.built->tree.get();
  g_ScreenWidth = 1024;
  g_ScreenHeight = 768;
  g_Wireframe = false;
  setInitialView();
  ViewManipulator::centre() = Vantor::Math::Tuple3f(0.5f, 0.5f, 0.5f);
  setFixedGlState();
  glClearColor(1, 1, 1, 1);
  auto rt = Vantor::GPUTex::createRenderTarget2D(1024, 768);
  rt->bind();
  drawNormalView(false);
  rt->unbind();
  Image window;
  rt->readBack(window);

  const TexturedModel model = texturedModel(*m.mesh, *m.built->tree, false);
  rt->bind();
  glViewport(0, 0, 1024, 768);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, 1024.0 / 768.0, 0.1, 1000.0);
  ViewManipulator::loadViewMatrix();
  drawTextured(model, minify);
  rt->unbind();
  Image textured;
  rt->readBack(textured);

  int covered = 0;
  const double share = sameShare(window, textured, covered);
  std::fprintf(stderr, "%s, %s minification: %d covered pixels, %.4f within 3 levels\n",
               name.c_str(), minify == GL_LINEAR ? "linear" : "nearest", covered, share);
  EXPECT_GT(covered, 20000) << name;
  return share;
}

// The window's paint map is filtered linearly both ways; where a 2 x 2 block of pixels
// straddles a tile seam the program's computed coordinates jump, so the window
// minifies there. The textured model drawn with the same filters matches it closely;
// with nearest minification it differs along the seams by the filtering alone.
TEST(TexturedExport, RenderedBackShowsWhatTheWindowShows) {
  Model knot = buildModel(QUILTMAP_SOURCE_DIR "/models/knot.mesh", 6);
  EXPECT_GE(renderedBackShare(knot, "knot, depth 6", GL_NEAREST), 0.96);
  EXPECT_GE(renderedBackShare(knot, "knot, depth 6", GL_LINEAR), 0.99);

  const std::string big = temporary("knot50k.mesh");
  const std::string make = std::string(QUILTMAP_SOURCE_DIR) + "/tools/make-model '" + big +
                           "' --rings 625 --sides 40 > /dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  Model large = buildModel(big, 8);
  EXPECT_EQ(large.mesh->triangleCount(), 50000);
  EXPECT_GE(renderedBackShare(large, "knot of 50,000 triangles, depth 8", GL_NEAREST), 0.92);
  EXPECT_GE(renderedBackShare(large, "knot of 50,000 triangles, depth 8", GL_LINEAR), 0.99);
}

}  // namespace
