// The formats read through the Open Asset Import Library: the same triangles written
// by hand in each format load like the .mesh of those triangles, node transforms are
// applied, and bad files end in a Fatal naming the file and the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "MeshTestFiles.h"
#include "mesh/Mesh.h"
#include "vantor/Errors/Errors.h"

namespace {

using Point = std::array<float, 3>;
using Face = std::array<uint32_t, 3>;

// A closed box of extents 4 x 2 x 1 (12 triangles, outward faces), in file
// coordinates, and the same box as it lies after normalisation.
std::vector<Point> boxPoints(float scale, Point origin) {
  std::vector<Point> points;
  for (int i = 0; i < 8; ++i) {
    const Point unit = {(i & 1) ? 1.0f : 0.0f, (i & 2) ? 0.5f : 0.0f, (i & 4) ? 0.25f : 0.0f};
    points.push_back(
        {origin[0] + scale * unit[0], origin[1] + scale * unit[1], origin[2] + scale * unit[2]});
  }
  return points;
}
const std::vector<Face> kBoxFaces = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6},
                                     {0, 1, 4}, {1, 5, 4}, {2, 6, 3}, {3, 6, 7},
                                     {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};

void writeText(const std::string& path, const std::string& text) {
  writeFile(path, std::vector<unsigned char>(text.begin(), text.end()));
}

std::string num(float f) {
  char s[32];
  std::snprintf(s, sizeof(s), "%.9g", f);
  return s;
}

std::string obj(const std::vector<Point>& p, const std::vector<Face>& f) {
  std::string s = "# box\n";
  for (const Point& q : p) s += "v " + num(q[0]) + " " + num(q[1]) + " " + num(q[2]) + "\n";
  for (const Face& t : f) {
    s += "f " + std::to_string(t[0] + 1) + " " + std::to_string(t[1] + 1) + " " +
         std::to_string(t[2] + 1) + "\n";
  }
  return s;
}

std::string plyAscii(const std::vector<Point>& p, const std::vector<Face>& f) {
  std::string s = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(p.size()) +
                  "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                  std::to_string(f.size()) +
                  "\nproperty list uchar int vertex_indices\nend_header\n";
  for (const Point& q : p) s += num(q[0]) + " " + num(q[1]) + " " + num(q[2]) + "\n";
  for (const Face& t : f) {
    s += "3 " + std::to_string(t[0]) + " " + std::to_string(t[1]) + " " + std::to_string(t[2]) +
         "\n";
  }
  return s;
}

std::string stlAscii(const std::vector<Point>& p, const std::vector<Face>& f) {
  std::string s = "solid box\n";
  for (const Face& t : f) {
    s += " facet normal 0 0 0\n  outer loop\n";
    for (uint32_t i : t) {
      s += "   vertex " + num(p[i][0]) + " " + num(p[i][1]) + " " + num(p[i][2]) + "\n";
    }
    s += "  endloop\n endfacet\n";
  }
  return s + "endsolid box\n";
}

std::string off(const std::vector<Point>& p, const std::vector<Face>& f) {
  std::string s = "OFF\n" + std::to_string(p.size()) + " " + std::to_string(f.size()) + " 0\n";
  for (const Point& q : p) s += num(q[0]) + " " + num(q[1]) + " " + num(q[2]) + "\n";
  for (const Face& t : f) {
    s += "3 " + std::to_string(t[0]) + " " + std::to_string(t[1]) + " " + std::to_string(t[2]) +
         "\n";
  }
  return s;
}

std::string base64(const std::vector<unsigned char>& b) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string s;
  for (size_t i = 0; i < b.size(); i += 3) {
    const uint32_t v = (uint32_t(b[i]) << 16) | (i + 1 < b.size() ? uint32_t(b[i + 1]) << 8 : 0) |
                       (i + 2 < b.size() ? uint32_t(b[i + 2]) : 0);
    s += digits[(v >> 18) & 63];
    s += digits[(v >> 12) & 63];
    s += i + 1 < b.size() ? digits[(v >> 6) & 63] : '=';
    s += i + 2 < b.size() ? digits[v & 63] : '=';
  }
  return s;
}

// A glTF 2.0 file with one mesh (the buffer embedded as a data URI) and `nodes`, the
// JSON text of the node list; the scene holds node 0.
std::string gltf(const std::vector<Point>& p, const std::vector<Face>& f,
                 const std::string& nodes) {
  std::vector<unsigned char> buffer(p.size() * 12 + f.size() * 12);
  std::memcpy(buffer.data(), p.data(), p.size() * 12);
  std::memcpy(buffer.data() + p.size() * 12, f.data(), f.size() * 12);
  Point lo = p[0], hi = p[0];
  for (const Point& q : p) {
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::fmin(lo[a], q[a]);
      hi[a] = std::fmax(hi[a], q[a]);
    }
  }
  const std::string n = std::to_string(p.size()), m = std::to_string(f.size() * 3);
  return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":)" + nodes +
         R"(,"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],)"
         R"("buffers":[{"byteLength":)" +
         std::to_string(buffer.size()) + R"(,"uri":"data:application/octet-stream;base64,)" +
         base64(buffer) + R"("}],"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":)" +
         std::to_string(p.size() * 12) + R"(},{"buffer":0,"byteOffset":)" +
         std::to_string(p.size() * 12) + R"(,"byteLength":)" + std::to_string(f.size() * 12) +
         R"(}],"accessors":[{"bufferView":0,"componentType":5126,"count":)" + n +
         R"(,"type":"VEC3","min":[)" + num(lo[0]) + "," + num(lo[1]) + "," + num(lo[2]) +
         R"(],"max":[)" + num(hi[0]) + "," + num(hi[1]) + "," + num(hi[2]) +
         R"(]},{"bufferView":1,"componentType":5125,"count":)" + m + R"(,"type":"SCALAR"}]})";
}

// The .mesh file of the points (normal and uv zero) and faces, little-endian.
std::vector<unsigned char> meshFile(const std::vector<Point>& p, const std::vector<Face>& f) {
  std::vector<unsigned char> b;
  auto put = [&b](const void* data, size_t n) {
    const unsigned char* c = static_cast<const unsigned char*>(data);
    b.insert(b.end(), c, c + n);
  };
  const uint32_t header[2] = {32, uint32_t(p.size())};
  put(header, 8);
  for (const Point& q : p) {
    const float record[8] = {q[0], q[1], q[2], 0, 0, 0, 0, 0};
    put(record, 32);
  }
  const uint32_t nt = uint32_t(f.size());
  put(&nt, 4);
  for (const Face& t : f) {
    const uint16_t i[3] = {uint16_t(t[0]), uint16_t(t[1]), uint16_t(t[2])};
    put(i, 6);
  }
  return b;
}

struct Loaded {
  int32_t triangles = 0, vertices = 0;
  Point lo = {1e9f, 1e9f, 1e9f}, hi = {-1e9f, -1e9f, -1e9f};
  std::string err;
};
Loaded load(const std::string& path) {
  Loaded l;
  testing::internal::CaptureStderr();
  Mesh mesh(path);
  l.err = testing::internal::GetCapturedStderr();
  l.triangles = mesh.triangleCount();
  l.vertices = mesh.vertexCount();
  for (int32_t i = 0; i < mesh.vertexCount(); ++i) {
    for (int a = 0; a < 3; ++a) {
      l.lo[a] = std::fmin(l.lo[a], mesh.vertex(i).position[a]);
      l.hi[a] = std::fmax(l.hi[a], mesh.vertex(i).position[a]);
    }
  }
  return l;
}

std::string loadError(const std::string& path) {
  testing::internal::CaptureStderr();
  std::string message;
  try {
    Mesh mesh(path);
  } catch (const Vantor::Errors::Fatal& e) {
    message = e.message();
  }
  testing::internal::GetCapturedStderr();
  return message;
}

TEST(AssimpImport, FormatsLoadLikeTheMeshOfTheSameTriangles) {
  const std::string dir = fixtureDir();
  // The reference: the box where normalisation puts it, as a .mesh (used as stored).
  writeFile(dir + "box.mesh", meshFile(boxPoints(1.0f, {0.0f, 0.25f, 0.375f}), kBoxFaces));
  const Loaded reference = load(dir + "box.mesh");
  ASSERT_EQ(reference.triangles, 12);

  // The same triangles elsewhere and larger in every format; the extension in any case.
  const std::vector<Point> p = boxPoints(8.0f, {-3.0f, 5.0f, 1.5f});
  struct Case {
    std::string name, text;
    bool sharedVertices;  // STL repeats every corner; joining keeps those of other normals
  };
  const Case cases[] = {
      {"box.obj", obj(p, kBoxFaces), true},
      {"box.OBJ", obj(p, kBoxFaces), true},
      {"box.ply", plyAscii(p, kBoxFaces), true},
      {"box.stl", stlAscii(p, kBoxFaces), false},
      {"box.off", off(p, kBoxFaces), true},
      {"box.gltf", gltf(p, kBoxFaces, R"([{"mesh":0}])"), true},
  };
  for (const Case& c : cases) {
    writeText(dir + c.name, c.text);
    const Loaded l = load(dir + c.name);
    EXPECT_EQ(l.triangles, reference.triangles) << c.name;
    if (c.sharedVertices) {
      EXPECT_EQ(l.vertices, 8) << c.name;
    }
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(l.lo[a], reference.lo[a], 1e-6f) << c.name << " axis " << a;
      EXPECT_NEAR(l.hi[a], reference.hi[a], 1e-6f) << c.name << " axis " << a;
    }
    EXPECT_EQ(l.err, "Loading mesh " + dir + c.name + " ...  (" + std::to_string(l.vertices) +
                         " points, 12 triangles) done.\n");
  }
}

TEST(AssimpImport, NodesWithTransformsLoadInOnePiece) {
  // Node 0 scales by 2 and holds the unit box; its child moves it by 1.5 first, so the
  // child's copy spans x 3 to 5: together x 0 to 5, y and z 0 to 2.
  const std::string dir = fixtureDir();
  std::vector<Point> unitBox;
  for (int i = 0; i < 8; ++i) {
    unitBox.push_back({(i & 1) ? 1.0f : 0.0f, (i & 2) ? 1.0f : 0.0f, (i & 4) ? 1.0f : 0.0f});
  }
  writeText(dir + "two.gltf", gltf(unitBox, kBoxFaces,
                                   R"([{"mesh":0,"scale":[2,2,2],"children":[1]},)"
                                   R"({"mesh":0,"translation":[1.5,0,0]}])"));
  const Loaded l = load(dir + "two.gltf");
  EXPECT_EQ(l.triangles, 24);
  EXPECT_EQ(l.vertices, 16);
  const Point lo = {0.0f, 0.3f, 0.3f}, hi = {1.0f, 0.7f, 0.7f};
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(l.lo[a], lo[a], 1e-6f) << a;
    EXPECT_NEAR(l.hi[a], hi[a], 1e-6f) << a;
  }
}

TEST(AssimpImport, BadFilesNameTheFileAndTheReason) {
  const std::string dir = fixtureDir();
  writeText(dir + "text.gltf", "this is no mesh\n");
  writeText(dir + "lines.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2\nl 2 3\n");
  writeText(dir + "empty.off", "OFF\n0 0 0\n");
  // A binary PLY that promises 100 vertices and ends after two.
  std::string ply =
      "ply\nformat binary_little_endian 1.0\nelement vertex 100\nproperty float x\n"
      "property float y\nproperty float z\nelement face 50\nproperty list uchar int "
      "vertex_indices\nend_header\n";
  ply += std::string(24, '\0');
  writeText(dir + "short.ply", ply);
  struct Case {
    std::string name, prefix;
  };
  const std::string cannot = "[Mesh::loadAssimp] Cannot read " + dir;
  // No such file, not a mesh, no triangles, no points, a damaged file.
  const Case cases[] = {
      {"absent.obj", cannot + "absent.obj: "},
      {"text.gltf", cannot + "text.gltf: "},
      {"lines.obj", cannot + "lines.obj: "},
      {"empty.off", cannot + "empty.off: "},
      {"short.ply", "[Mesh::loadAssimp] " + dir + "short.ply: the PLY header declares 100 "},
  };
  for (const Case& c : cases) {
    const std::string message = loadError(dir + c.name);
    EXPECT_EQ(message.rfind(c.prefix, 0), 0u) << message;
    EXPECT_NE(message.find(c.name), std::string::npos) << message;
    // A reason follows the file name.
    EXPECT_GT(message.size(), c.prefix.size() + 4) << message;
  }
}

}  // namespace

// Texture coordinates and materials reach the mesh: an OBJ of two materials with vt
// lines, and the same triangles without them.
TEST(AssimpImport, TextureCoordinatesAndMaterialsReachTheMesh) {
  const std::string dir = testing::TempDir();
  writeText(dir + "two.mtl", "newmtl wood\nKd 1 0 0\nnewmtl brass\nKd 0 1 0\n");
  writeText(dir + "two.obj",
            "mtllib two.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 1\nvt 0 0\nvt 1 0\nvt 0 1\n"
            "vt 1 1\nusemtl wood\nf 1/1 2/2 3/3\nusemtl brass\nf 2/2 4/4 3/3\n");
  writeText(dir + "plain.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 1\nf 1 2 3\nf 2 4 3\n");
  testing::internal::CaptureStderr();
  const Mesh two(dir + "two.obj");
  const Mesh plain(dir + "plain.obj");
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(two.hasTexCoords());
  EXPECT_FALSE(plain.hasTexCoords());
  ASSERT_EQ(two.triangleCount(), 2);
  std::vector<std::string> used;
  for (int32_t t = 0; t < two.triangleCount(); ++t)
    used.push_back(two.materialNames().at(two.triangleMaterial(t)));
  std::sort(used.begin(), used.end());
  EXPECT_EQ(used, (std::vector<std::string>{"brass", "wood"}));
  EXPECT_LE(plain.materialNames().size(), 1u);
}
