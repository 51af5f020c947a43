/*
 * Exercises model loading from raw files up to draw data. Small .mesh files are built byte by
 * byte, .3ds files through lib3ds and .obj files as text; they go into the folder from
 * fixtureDir(), are loaded by Mesh or MeshReader, and their geometry, progress output and error
 * texts are compared. loadError() turns a thrown Fatal into a string, so tables of cases can run
 * in one loop. Mesh reports progress on stderr, so its loads are wrapped in a capture, and one
 * capture must be closed before the next opens. The last test needs no files: it encodes and
 * decodes reader answers in memory.
 */
#include <gtest/gtest.h>
#include <lib3ds/file.h>
#include <lib3ds/mesh.h>
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "MeshTestFiles.h"
#include "mesh/Mesh.h"
#include "mesh/MeshBox.h"
#include "mesh/MeshReader.h"
#include "mesh/MeshStreams.h"
#include "mesh/ReaderProtocol.h"
#include "vantor/Errors/Errors.h"
#include "vantor/Errors/LibraryErrors.h"

namespace {

using Vantor::Errors::Fatal;

// Little-endian .mesh file builder.
struct MeshBytes {
  // The file so far, in file order: callers append the record size, the vertex count, the vertex
  // records, the triangle count and then three 16-bit indices per triangle. Tests also patch bytes
  // here at computed offsets.
  std::vector<unsigned char> b;
  void u32(uint32_t v) {
    // Shifting instead of copying the integer's memory gives low byte first on any host: 32
    // becomes 20 00 00 00 in hex.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
  }
  void u16(uint16_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
  }
  void f32(float f) {
    uint32_t v;
    // Copies the bit pattern. Assigning f to v would convert the value, and 0.1f would be stored
    // as 0.
    std::memcpy(&v, &f, 4);
    u32(v);
  }
};

// Four vertices of a tetrahedron in the unit cube, two triangles.
MeshBytes validMesh(uint32_t recordSize = 32) {
  // The result is 152 bytes: 8 of header, 4 records of 32, a 4-byte triangle count and 2 triangles
  // of 6. Tests that patch or cut the file compute their offsets from this layout. recordSize
  // changes the header field alone; the records stay 32 bytes long.
  MeshBytes m;
  m.u32(recordSize);
  m.u32(4);
  // Eight floats per record: position, normal, then texture coordinates.
  const float v[4][8] = {{0.1f, 0.2f, 0.3f, 0, 0, 1, 0.5f, 0.25f},
                         {0.9f, 0.2f, 0.3f, 0, 1, 0, 1, 0},
                         {0.1f, 0.8f, 0.3f, 1, 0, 0, 0, 1},
                         {0.1f, 0.2f, 0.7f, 0, 0, -1, 0.75f, 0.125f}};
  for (const auto& r : v) {
    for (float f : r) m.f32(f);
  }
  m.u32(2);
  // Triangle 0 lies in z = 0.3 and triangle 1 in y = 0.2. Their windings give the face normals +z
  // and +y, which the flat drawing tests expect.
  const uint16_t t[2][3] = {{0, 1, 2}, {0, 3, 1}};
  for (const auto& r : t) {
    for (uint16_t i : r) m.u16(i);
  }
  return m;
}

// Takes the characters without a terminating zero, so scripts and .obj texts land on disk as
// written.
std::vector<unsigned char> toBytes(const std::string& text) {
  return std::vector<unsigned char>(text.begin(), text.end());
}

// Loads `path` and returns the Fatal message, or "" when it loads.
std::string loadError(const std::string& path, const MeshReader& reader = MeshReader()) {
  // Keeps the loader's progress line out of the test output. The capture is closed after the
  // catch, so a load that throws Fatal still leaves stderr restored for the next capture.
  testing::internal::CaptureStderr();
  std::string message;
  try {
    Mesh mesh(path, reader);
  } catch (const Fatal& e) {
    message = e.message();
  }
  testing::internal::GetCapturedStderr();
  return message;
}

// Starting the backward search at position 0 leaves one place for a match, the beginning of s, so
// a prefix found later in the text does not count.
bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// One .3ds mesh: points, faces (smoothing group 0 each) and optional texels.
struct Mesh3ds {
  std::vector<std::array<float, 3>> points;
  std::vector<std::array<uint16_t, 3>> faces;
  std::vector<std::array<float, 2>> texels;
};

// Returns void because ASSERT_TRUE needs that. A failed save ends this function but not the
// calling test, which goes on to its own checks.
void write3ds(const std::string& path, const std::vector<Mesh3ds>& meshes) {
  Lib3dsFile* file = lib3ds_file_new();
  int index = 0;
  for (const Mesh3ds& m : meshes) {
    // Meshes are named m0, m1 and so on in list order; the out-of-range face test expects 'm0' in
    // its message.
    const std::string name = "m" + std::to_string(index++);
    Lib3dsMesh* mesh = lib3ds_mesh_new(name.c_str());
    // Allocates pointL for this many points, so it has to come before the loop that fills it. The
    // face and texel lists below follow the same order.
    lib3ds_mesh_new_point_list(mesh, static_cast<Lib3dsDword>(m.points.size()));
    for (size_t i = 0; i < m.points.size(); ++i) {
      for (int a = 0; a < 3; ++a) mesh->pointL[i].pos[a] = m.points[i][a];
    }
    lib3ds_mesh_new_face_list(mesh, static_cast<Lib3dsDword>(m.faces.size()));
    for (size_t f = 0; f < m.faces.size(); ++f) {
      for (int c = 0; c < 3; ++c) mesh->faceL[f].points[c] = m.faces[f][c];
      // With no smoothing group a face's corners take the face's own normal instead of an average
      // with its neighbours. The test of concatenated meshes relies on that.
      mesh->faceL[f].smoothing = 0;
    }
    // A mesh without texels gets no texel list at all, which is the case where the loader has to
    // supply zero texture coordinates.
    if (!m.texels.empty()) {
      lib3ds_mesh_new_texel_list(mesh, static_cast<Lib3dsDword>(m.texels.size()));
      for (size_t i = 0; i < m.texels.size(); ++i) {
        mesh->texelL[i][0] = m.texels[i][0];
        mesh->texelL[i][1] = m.texels[i][1];
      }
    }
    // From here the file owns the mesh, and lib3ds_file_free() releases both.
    lib3ds_file_insert_mesh(file, mesh);
  }
  ASSERT_TRUE(lib3ds_file_save(file, path.c_str()));
  lib3ds_file_free(file);
}

// A box of the given extents centred on c: 8 corners, 12 triangles.
Mesh3ds box(float cx, float cy, float cz, float ex, float ey, float ez) {
  Mesh3ds m;
  // The bits of i choose the side: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is binary 101,
  // so it sits at +x, -y, +z.
  for (int i = 0; i < 8; ++i) {
    m.points.push_back({cx + ((i & 1) ? ex : -ex) / 2, cy + ((i & 2) ? ey : -ey) / 2,
                        cz + ((i & 4) ? ez : -ez) / 2});
  }
  // Two triangles per side in the order -z, +z, -y, +y, -x, +x, all wound so that their normals
  // point outward. For {0, 2, 1} the edges are +y and +x, whose cross product is -z.
  m.faces = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
             {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  return m;
}

struct Bounds {
  // Starts inside out so that the first vertex replaces both ends. A mesh without vertices would
  // leave lo above hi.
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
};
Bounds bounds(const Mesh& mesh) {
  Bounds b;
  for (int32_t i = 0; i < mesh.vertexCount(); ++i) {
    for (int a = 0; a < 3; ++a) {
      b.lo[a] = std::fmin(b.lo[a], mesh.vertex(i).position[a]);
      b.hi[a] = std::fmax(b.hi[a], mesh.vertex(i).position[a]);
    }
  }
  return b;
}

// A .mesh model is drawn in its own coordinates: its box, off the cube's centre, is
// where the mirror planes of the brush go through.
TEST(Mesh, BoxOfAModelOffTheCubesCentre) {
  MeshBytes m;
  m.u32(32);
  m.u32(3);
  const float v[3][8] = {{0.05f, 0.6f, 0.2f, 0, 0, 1, 0, 0},
                         {0.35f, 0.9f, 0.25f, 0, 0, 1, 0, 0},
                         {0.1f, 0.7f, 0.9f, 0, 0, 1, 0, 0}};
  for (const auto& r : v)
    for (float f : r) m.f32(f);
  m.u32(1);
  for (uint16_t i : {0, 1, 2}) m.u16(i);
  const std::string path = fixtureDir() + "offcentre.mesh";
  writeFile(path, m.b);
  testing::internal::CaptureStderr();
  const Mesh mesh(path);
  testing::internal::GetCapturedStderr();
  const MeshBox box = meshBox(mesh);
  // Midpoints of the vertex extents: x (0.05 + 0.35) / 2 = 0.2, y (0.6 + 0.9) / 2 = 0.75, z (0.2 +
  // 0.9) / 2 = 0.55. None but a box taken from the vertices gives these; the cube's centre would
  // be 0.5 on every axis.
  const double want[3] = {0.2, 0.75, 0.55};
  for (int a = 0; a < 3; ++a) EXPECT_NEAR(box.centre(a), want[a], 1e-6) << a;
  EXPECT_NEAR(box.lo[0], 0.05, 1e-6);
  EXPECT_NEAR(box.hi[2], 0.9, 1e-6);
}

// The progress line is compared whole, including the two spaces before the counts and the final
// newline. The table after it then checks which loader a path reaches by the error that comes
// back.
TEST(Mesh, LoaderChoiceAndMessages) {
  const std::string dir = fixtureDir();
  write3ds(dir + "model.3ds", {box(0, 0, 0, 1, 1, 1)});
  writeFile(dir + "model.mesh", validMesh().b);
  testing::internal::CaptureStderr();
  { Mesh m(dir + "model.mesh"); }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Loading mesh " + dir + "model.mesh ...  (4 points, 2 triangles) done.\n");
  testing::internal::CaptureStderr();
  { Mesh m(dir + "model.3ds"); }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Loading mesh " + dir + "model.3ds ...  (8 points, 12 triangles) done.\n");

  // The extension of the file name in any case chooses; folders and earlier dots do not.
  writeFile(dir + "MODEL.3DS", readFile(dir + "model.3ds"));
  writeFile(dir + "Model.Mesh", readFile(dir + "model.mesh"));
  writeFile(dir + "empty.3ds", {});
  // The result is not checked because the folder may remain from an earlier run. It carries a
  // model extension so that the .3ds loader is the one that meets a directory.
  mkdir((dir + "folder.3ds").c_str(), 0755);
  struct Case {
    std::string path, error;
  };
  // Compared character by character with the thrown message, so the spelling here has to stay the
  // same as in Mesh.
  const std::string unknown = "[Mesh::Mesh] unknow mesh format (";
  // The first four cases load. The next six name files that do not exist and still report the
  // unknown format, which shows that the extension is judged before the file is opened. The others
  // reach a loader and fail there: v1.3ds_models/bunny.mesh goes to the .mesh loader although its
  // folder name contains .3ds.
  const Case cases[] = {
      {dir + "model.3ds", ""},
      {dir + "model.mesh", ""},
      {dir + "MODEL.3DS", ""},
      {dir + "Model.Mesh", ""},
      {"model.txt", unknown + "model.txt)"},
      {"dir.3ds/model.txt", unknown + "dir.3ds/model.txt)"},
      {"dir.mesh/model", unknown + "dir.mesh/model)"},
      {"model.3ds.txt", unknown + "model.3ds.txt)"},
      {"model.", unknown + "model.)"},
      {"3ds", unknown + "3ds)"},
      {dir + "absent.mesh", "[Mesh::loadMesh] Cannot load " + dir + "absent.mesh"},
      {dir + "absent.3ds.mesh", "[Mesh::loadMesh] Cannot load " + dir + "absent.3ds.mesh"},
      {"/data/v1.3ds_models/bunny.mesh",
       "[Mesh::loadMesh] Cannot load /data/v1.3ds_models/bunny.mesh"},
      {dir + "absent.3Ds",
       "[Mesh::load3DS] Cannot open file " + dir + "absent.3Ds (No such file or directory)"},
      {dir + "folder.3ds",
       "[Mesh::load3DS] Cannot open file " + dir + "folder.3ds (Is a directory)"},
      {dir + "empty.3ds",
       "[Mesh::load3DS] Cannot open file " + dir + "empty.3ds (the file is empty)"},
  };
  for (const Case& c : cases) EXPECT_EQ(loadError(c.path), c.error) << c.path;
}

TEST(Mesh, Normalises3dsIntoTheUnitCube) {
  const std::string dir = fixtureDir();
  struct Case {
    Mesh3ds mesh;
    float lo[3], hi[3];
  };
  // The longest extent is scaled to 1 and the box is centred at 0.5 on each axis. For extents 4,
  // 2, 1 the scale is 1/4, so y is 0.5 long and runs from 0.25 to 0.75, and z is 0.25 long and
  // runs from 0.375 to 0.625. In the last case 3 is the longest: x is 1/3 long, z is 1/6 long and
  // runs from 5/12 to 7/12.
  const Case cases[] = {
      {box(0, 0, 0, 20, 20, 20), {0, 0, 0}, {1, 1, 1}},
      {box(5, -3, 7, 4, 2, 1), {0, 0.25f, 0.375f}, {1, 0.75f, 0.625f}},
      {box(-100, 2, 0.5f, 1, 3, 0.5f), {1.0f / 3, 0, 5.0f / 12}, {2.0f / 3, 1, 7.0f / 12}},
  };
  for (const Case& c : cases) {
    write3ds(dir + "box.3ds", {c.mesh});
    testing::internal::CaptureStderr();
    Mesh mesh(dir + "box.3ds");
    testing::internal::GetCapturedStderr();
    const Bounds b = bounds(mesh);
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(b.lo[a], c.lo[a], 1e-6f) << a;
      EXPECT_NEAR(b.hi[a], c.hi[a], 1e-6f) << a;
      EXPECT_EQ(mesh.centre()[a], 0.5f);
    }
  }
}

TEST(Mesh, ThreeDsMeshesAreConcatenated) {
  const std::string dir = fixtureDir();
  Mesh3ds first;
  // The first mesh has four points, so the second mesh's points start at index 4. Its texels and
  // the second mesh's lack of them check that texture coordinates stay with their own mesh.
  first.points = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}, {{0, 0, 1}}};
  // Vertex 0 is in both faces: the later face's corner normal (+y) wins over +z.
  first.faces = {{{0, 1, 2}}, {{0, 3, 1}}};
  first.texels = {{{0.5f, 0.25f}}, {{1, 0}}, {{0, 1}}, {{0.75f, 0.125f}}};
  Mesh3ds second;
  second.points = {{{2, 0, 0}}, {{3, 0, 0}}, {{2, 1, 0}}, {{5, 5, 5}}};  // point 3 is in no face
  second.faces = {{{0, 1, 2}}};
  write3ds(dir + "two.3ds", {first, second});
  testing::internal::CaptureStderr();
  Mesh mesh(dir + "two.3ds");
  EXPECT_NE(testing::internal::GetCapturedStderr().find(" (8 points, 3 triangles) "),
            std::string::npos);
  ASSERT_EQ(mesh.vertexCount(), 8);
  ASSERT_EQ(mesh.triangleCount(), 3);
  // The second mesh's face {0, 1, 2} becomes {4, 5, 6}: its indices are moved up by the 4 points
  // before it.
  const uint32_t expected[3][3] = {{0, 1, 2}, {0, 3, 1}, {4, 5, 6}};
  for (int t = 0; t < 3; ++t) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(mesh.triangle(t).v[c], expected[t][c]);
  }
  EXPECT_FLOAT_EQ(mesh.vertex(0).uv[0], 0.5f);
  EXPECT_FLOAT_EQ(mesh.vertex(3).uv[1], 0.125f);
  EXPECT_EQ(mesh.vertex(5).uv[0], 0.0f);  // second mesh: no texels
  EXPECT_EQ(mesh.vertex(5).uv[1], 0.0f);
  const float* n0 = mesh.vertex(0).normal;
  EXPECT_NEAR(n0[1], 1.0f, 1e-6f);
  // Point 2 is in the first face alone, so it keeps that face's +z.
  const float* n2 = mesh.vertex(2).normal;
  EXPECT_NEAR(n2[2], 1.0f, 1e-6f);
  const float* n7 = mesh.vertex(7).normal;
  // Point 3 of the second mesh is in no face, so no normal is assigned to it. The squared length
  // is exactly zero, neither NaN nor a made-up direction.
  EXPECT_EQ(n7[0] * n7[0] + n7[1] * n7[1] + n7[2] * n7[2], 0.0f);
  // Positions keep their order: point 1 of the second mesh lies right of point 0.
  EXPECT_GT(mesh.vertex(5).position[0], mesh.vertex(4).position[0]);
}

TEST(Mesh, MeshFileIsReadAsStored) {
  const std::string dir = fixtureDir();
  writeFile(dir + "t.mesh", validMesh().b);
  testing::internal::CaptureStderr();
  Mesh mesh(dir + "t.mesh");
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(mesh.vertexCount(), 4);
  ASSERT_EQ(mesh.triangleCount(), 2);
  const MeshVertex& v = mesh.vertex(3);
  // The last record of validMesh(). The comparison is exact because the floats are stored and read
  // as bits; a .mesh file is not rescaled into the cube as a .3ds file is.
  const float expected[8] = {0.1f, 0.2f, 0.7f, 0, 0, -1, 0.75f, 0.125f};
  const float got[8] = {v.position[0], v.position[1], v.position[2], v.normal[0],
                        v.normal[1],   v.normal[2],   v.uv[0],       v.uv[1]};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], expected[i]) << i;
  EXPECT_EQ(mesh.triangle(1).v[1], 3u);
  for (int a = 0; a < 3; ++a) EXPECT_EQ(mesh.centre()[a], 0.5f);
  // Valid indices are 0 to 3, so 4 is the first one past the end and has to throw instead of
  // reading beyond the array.
  EXPECT_THROW(mesh.vertex(4), Fatal);
}

TEST(Mesh, BadMeshFilesFailCleanly) {
  const std::string dir = fixtureDir();
  const std::string path = dir + "bad.mesh";
  const MeshBytes valid = validMesh();
  // Every prefix of a valid file fails with the reader's error naming the file.
  for (size_t n = 0; n < valid.b.size(); ++n) {
    writeFile(path,
              std::vector<unsigned char>(valid.b.begin(), valid.b.begin() + static_cast<long>(n)));
    const std::string e = loadError(path);
    EXPECT_TRUE(startsWith(e, "[MeshFormat_mesh::load] - ")) << n << ": " << e;
    EXPECT_NE(e.find("'" + path + "'"), std::string::npos) << n << ": " << e;
  }

  struct Case {
    std::function<void(MeshBytes&)> change;
    std::string error;
  };
  auto setU32 = [](MeshBytes& m, size_t at, uint32_t v) {
    // Overwrites four bytes in place, low byte first like MeshBytes::u32, and leaves the file's
    // length as it was.
    for (int i = 0; i < 4; ++i) m.b[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  // 136: the 8 header bytes and 4 records of 32 bytes.
  const size_t triangleCountAt = 8 + 32 * 4;
  // The counts are chosen around 32-bit arithmetic: 0x08000000 records of 32 bytes are exactly
  // 2^32 bytes, which would wrap to 0 and seem to fit. The last change sets byte 148, the low byte
  // of the second index of triangle 1, from 3 to 4, one past the last vertex.
  const Case cases[] = {
      {[&](MeshBytes& m) { setU32(m, 0, 36); }, "vertex data size mismatch in file '" + path + "'"},
      {[&](MeshBytes& m) { setU32(m, 4, 0xFFFFFFFFu); },
       "vertex count 4294967295 does not fit in file '" + path},
      {[&](MeshBytes& m) { setU32(m, 4, 0x08000000u); },
       "vertex count 134217728 does not fit in file '" + path},
      {[&](MeshBytes& m) { setU32(m, triangleCountAt, 0x7FFFFFFFu); },
       "triangle count 2147483647 does not fit in file '" + path},
      {[&](MeshBytes& m) {
         setU32(m, triangleCountAt, 0);
         // Cuts the file right after the count, so a count of 0 agrees with the length and the
         // missing triangles are the one thing to report.
         m.b.resize(triangleCountAt + 4);
       },
       "no triangle in file '" + path + "'"},
      {[&](MeshBytes& m) { m.b[triangleCountAt + 4 + 6 + 2] = 4; },
       "triangle 1 references vertex 4 but file '" + path + "' has 4 vertices"},
  };
  for (const Case& c : cases) {
    // A new copy for each case, so changes do not add up.
    MeshBytes m = validMesh();
    c.change(m);
    writeFile(path, m.b);
    // Only the start of the message is compared below, so an expected text may stop before the
    // closing quote and whatever follows it.
    const std::string e = loadError(path);
    EXPECT_TRUE(startsWith(e, "[MeshFormat_mesh::load] - " + c.error)) << e;
  }
}

TEST(Mesh, BadThreeDsFilesFailCleanly) {
  const std::string dir = fixtureDir();
  const std::string path = dir + "bad.3ds";
  writeFile(path, {'n', 'o', 't', ' ', 'a', ' ', '3', 'd', 's'});
  EXPECT_EQ(loadError(path),
            "[Mesh::load3DS] Cannot open file " + path + " (not a 3ds file: no main chunk)");

  Mesh3ds empty;
  // Points without a face: the file is well formed but has nothing to draw.
  empty.points = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}};
  write3ds(path, {empty});
  EXPECT_EQ(loadError(path), "[Mesh::load3DS] no triangle in file " + path);

  Mesh3ds outOfRange = box(0, 0, 0, 1, 1, 1);
  // The box has points 0 to 7. The changed corner belongs to face 3, and the message has to name
  // that face, the mesh and the point.
  outOfRange.faces[3][1] = 9;
  write3ds(path, {outOfRange});
  EXPECT_EQ(loadError(path),
            "[Mesh::load3DS] face 3 of mesh 'm0' references point 9 of 8 in file " + path);

  // Every prefix of a valid file fails with the loader's error: its top chunk runs
  // past the end of the file.
  write3ds(dir + "good.3ds", {box(0, 0, 0, 1, 1, 1), box(3, 0, 0, 1, 2, 1)});
  const std::vector<unsigned char> good = readFile(dir + "good.3ds");
  // readFile() returns nothing when it cannot read, and the loop below would then pass without
  // testing a single prefix.
  ASSERT_GT(good.size(), 100u);
  for (size_t n = 0; n < good.size(); ++n) {
    writeFile(path, std::vector<unsigned char>(good.begin(), good.begin() + static_cast<long>(n)));
    const std::string e = loadError(path);
    EXPECT_TRUE(startsWith(e, "[Mesh::load3DS] ")) << n << ": " << e;
    EXPECT_NE(e.find(path), std::string::npos) << n << ": " << e;
  }
}

// Points that are no number, and a few points so far away that the model would vanish
// in the cube, are refused naming the point.
TEST(Mesh, UnpaintablePositionsAreRefused) {
  const std::string dir = fixtureDir();
  MeshBytes nan = validMesh();
  const float notANumber = std::nanf("");
  // Offset 76: 8 header bytes, two records of 32, and the 4 bytes of x.
  std::memcpy(&nan.b[8 + 32 * 2 + 4], &notANumber, 4);  // y of point 2
  writeFile(dir + "nan.mesh", nan.b);
  EXPECT_EQ(loadError(dir + "nan.mesh"),
            "[Mesh::Mesh] " + dir + "nan.mesh: point 2 is not finite (0.1, nan, 0.3)");

  // 300 points on a small grid of triangles and one far along x.
  std::string obj;
  // Rows of 20 points: x runs from 0 to 19 and y from 0 to 14.
  for (int i = 0; i < 300; ++i) {
    obj += "v " + std::to_string(i % 20) + " " + std::to_string(i / 20) + " 0\n";
  }
  // Joins point i, its successor and the point one row up. OBJ indices start at 1, so i = 0 gives
  // "f 1 2 21". The bound stops at i = 278, whose largest index is 299 of 300.
  for (int i = 0; i + 21 < 300; ++i) {
    obj += "f " + std::to_string(i + 1) + " " + std::to_string(i + 2) + " " +
           std::to_string(i + 21) + "\n";
  }
  writeFile(dir + "grid.obj", toBytes(obj));
  // The grid loads by itself, so the refusal below comes from the added point.
  EXPECT_EQ(loadError(dir + "grid.obj"), "");
  // The new point is number 301, and the added face uses it. 2147483648 appears as 2.14748e+09 in
  // the message.
  writeFile(dir + "far.obj", toBytes(obj + "v 2147483648 0 0\nf 1 2 301\n"));
  // The number after "point " is left open; the coordinates, the distance and the axis are what
  // the test fixes.
  const std::string e = loadError(dir + "far.obj");
  EXPECT_EQ(e.rfind("[Mesh::Mesh] " + dir + "far.obj: point ", 0), 0u) << e;
  EXPECT_NE(e.find(" at (2.14748e+09, 0, 0) lies 2.14748e+09 from the others along x"),
            std::string::npos)
      << e;
}

// A reader program that dies, hangs, answers wrongly or answers more than its file
// can hold ends in the damage message, and the arrays stay empty.
TEST(MeshReader, ReadersThatFailAreDamage) {
  const std::string dir = fixtureDir();
  const std::string path = dir + "small.mesh";
  writeFile(path, validMesh().b);  // 4 points, 2 triangles in 152 bytes
  // A mesh answer of 4 points and 100 triangles, more than 152 bytes can hold.
  Vantor::Memory::Array<MeshVertex> manyVertices;
  // Encoded below as a well-formed answer, so its size compared with the model file is the only
  // reason to refuse it. The limit of 23 agrees with 152 bytes less 12 for the header and counts,
  // 140 / 6 = 23 whole triangles.
  Vantor::Memory::Array<MeshTriangle> manyTriangles;
  manyVertices.allocate(4);
  manyVertices.fill(MeshVertex{});
  manyTriangles.allocate(100);
  manyTriangles.fill(MeshTriangle{{0, 1, 2}});
  writeFile(dir + "many.bin", toBytes(ReaderProtocol::encodeMesh(manyVertices, manyTriangles)));
  const std::string damaged = "[Mesh::Mesh] " + path + " is damaged (";
  struct Case {
    std::string script, error;
  };
  // Each script stands in for the reader. $$ is the shell's own process id, so kill ends the very
  // process that was started. Status 3 is reported as running out of memory, while another status
  // such as 5 is reported by its number.
  const Case cases[] = {
      {"kill -SEGV $$", damaged + "the reader stopped: SIGSEGV (Segmentation fault))"},
      {"sleep 30", damaged + "the reader gave no answer within 0.5 s)"},
      {"cat " + dir + "many.bin",
       damaged + "the reader answered 100 triangles, more than the 23 its file can hold)"},
      {"printf hello", damaged + "the reader's answer is not in its format)"},
      {"exit 5", damaged + "the reader ended with status 5)"},
      {"exit 3", damaged + "the reader ran out of memory (1 MiB))"},
  };
  ReaderLimits limits;
  // Short, so that the sleeping script ends the case after half a second and not after 30. Both
  // limits also appear in the expected messages.
  limits.seconds = 0.5;
  limits.memoryBytes = 1 << 20;
  for (const Case& c : cases) {
    const std::string reader = dir + "fake-reader";
    writeFile(reader, toBytes("#!/bin/sh\n" + c.script + "\n"));
    // writeFile() creates a plain file; without the execute permission the script could not be
    // started.
    ASSERT_EQ(chmod(reader.c_str(), 0755), 0);
    // Declared outside the try block so that their sizes can be checked after read() has thrown.
    Vantor::Memory::Array<MeshVertex> vertices;
    Vantor::Memory::Array<MeshTriangle> triangles;
    std::string error;
    try {
      MeshMaterials materials;
      MeshReader(reader, limits).read(MeshFileFormat::Mesh, path, vertices, triangles, materials);
    } catch (const Fatal& e) {
      error = e.message();
    }
    EXPECT_EQ(error, c.error) << c.script;
    EXPECT_EQ(vertices.size(), 0) << c.script;
    EXPECT_EQ(triangles.size(), 0) << c.script;
  }
  // A reader that cannot be started says nothing about the model, so this message does not call
  // the file damaged.
  EXPECT_EQ(loadError(path, MeshReader(dir + "absent-reader", limits)),
            "[Mesh::Mesh] cannot start the mesh reader " + dir +
                "absent-reader: No such file or directory");
}

std::vector<unsigned char> meshWithZeroAreaTriangle() {
  // Raises the low byte of the triangle count from 2 to 3 and appends three indices, so the file
  // stays consistent at 158 bytes. The repeated index is in range, so the triangle loads and
  // reaches the drawing code.
  MeshBytes m = validMesh();
  // A third triangle (1, 1, 2) of zero area.
  m.b[8 + 32 * 4] = 3;
  m.u16(1);
  m.u16(1);
  m.u16(2);
  return m.b;
}

TEST(Mesh, DrawStreams) {
  const std::string dir = fixtureDir();
  writeFile(dir + "z.mesh", meshWithZeroAreaTriangle());
  testing::internal::CaptureStderr();
  Mesh mesh(dir + "z.mesh");
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(mesh.triangleCount(), 3);

  // Flat: three vertices per triangle with the unit face normal.
  const MeshStreams flat = meshStreams(mesh, false);
  ASSERT_EQ(flat.vertexCount(), 9);
  ASSERT_EQ(flat.indices.size(), 9u);
  for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(flat.indices[i], i);
  EXPECT_EQ(flat.texCoords, flat.positions);
  // Normals are three floats per vertex and nine per triangle, so triangle 1 starts at 9 and
  // triangle 2 at 18.
  for (int c = 0; c < 3; ++c) {
    // Triangle 0 lies in z = 0.3 with counter-clockwise corners: normal +z.
    EXPECT_FLOAT_EQ(flat.normals[3 * c + 2], 1.0f);
    // Triangle 1 (0, 3, 1) lies in y = 0.2: normal +y.
    EXPECT_FLOAT_EQ(flat.normals[9 + 3 * c + 1], 1.0f);
    EXPECT_EQ(flat.positions[3 * (3 + c)],
              mesh.vertex(static_cast<int32_t>(mesh.triangle(1).v[c])).position[0]);
    // The zero-area triangle gets a zero normal, not NaN.
    for (int a = 0; a < 3; ++a) EXPECT_EQ(flat.normals[18 + 3 * c + a], 0.0f);
  }

  // Smooth: the mesh vertices with their normals and the triangles' indices.
  const MeshStreams smooth = meshStreams(mesh, true);
  ASSERT_EQ(smooth.vertexCount(), 4);
  // The zero-area triangle 1, 1, 2 is kept, so index positions still match the mesh's triangles.
  const std::vector<uint32_t> indices = {0, 1, 2, 0, 3, 1, 1, 1, 2};
  EXPECT_EQ(smooth.indices, indices);
  EXPECT_EQ(smooth.normals[3 * 3 + 2], -1.0f);
  EXPECT_EQ(smooth.texCoords, smooth.positions);
}

TEST(Mesh, PolygonList) {
  const std::string dir = fixtureDir();
  writeFile(dir + "z.mesh", meshWithZeroAreaTriangle());
  testing::internal::CaptureStderr();
  Mesh mesh(dir + "z.mesh");
  testing::internal::GetCapturedStderr();

  const std::vector<CPolygon> smooth = mesh.polygonList(true);
  ASSERT_EQ(smooth.size(), 3u);
  EXPECT_EQ(smooth[1].num(), 3);
  // Corner 1 of triangle {0, 3, 1} is vertex 3. The float 0.7f is widened because the double 0.7
  // is a different number and an exact comparison would fail.
  EXPECT_EQ(smooth[1].vertex(1).z(), static_cast<double>(0.7f));
  EXPECT_EQ(smooth[1].normal(1).z(), -1.0);
  EXPECT_EQ(smooth[1].normal(2).y(), 1.0);

  // Captured again because the flat normals are computed here, and the zero-area triangle reports
  // its zero length once, not once per corner.
  testing::internal::CaptureStderr();
  const std::vector<CPolygon> flat = mesh.polygonList(false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[ERROR] CVertex: cannot normalize zero length vector in CVertex::unit\n");
  for (int c = 0; c < 3; ++c) {
    EXPECT_DOUBLE_EQ(flat[0].normal(c).z(), 1.0);
    EXPECT_DOUBLE_EQ(flat[1].normal(c).y(), 1.0);
    EXPECT_EQ(flat[2].normal(c).length(), 0.0);  // kept as it is
  }
}

}  // namespace

// The materials after the records: a round trip, and answers whose materials are out of
// their bounds or cut are Bad, nothing allocated.
TEST(ReaderProtocol, MaterialsTravelAfterTheRecordsAndAreChecked) {
  Vantor::Memory::Array<MeshVertex> vertices;
  Vantor::Memory::Array<MeshTriangle> triangles;
  vertices.allocate(3);
  vertices.fill(MeshVertex{});
  triangles.allocate(2);
  triangles.fill(MeshTriangle{{0, 1, 2}});
  MeshMaterials given;
  given.hasTexCoords = true;
  given.names = {"wood", "brass"};
  given.ofTriangle = {1, 0};
  // Room for exactly the 3 vertices and 2 triangles sent, so the round trip also shows that a full
  // answer is accepted.
  const ReaderProtocol::Capacity most{3, 2};
  MeshMaterials read;
  Vantor::Memory::Array<MeshVertex> v;
  Vantor::Memory::Array<MeshTriangle> t;
  const std::string answer = ReaderProtocol::encodeMesh(vertices, triangles, given);
  ASSERT_EQ(ReaderProtocol::decode(answer, most, v, t, read).kind,
            ReaderProtocol::Decoded::Kind::Mesh);
  EXPECT_TRUE(read.hasTexCoords);
  EXPECT_EQ(read.names, given.names);
  EXPECT_EQ(read.ofTriangle, given.ofTriangle);
  // The size bound computed from the counts has to cover an answer with materials as well.
  EXPECT_LE(answer.size(), ReaderProtocol::meshAnswerBytes(3, 2));

  MeshMaterials outOfRange = given;
  // Two names allow the indices 0 and 1, so 2 is the first one out of range.
  outOfRange.ofTriangle = {0, 2};
  MeshMaterials tooLong = given;
  // One character over the limit, to test the boundary itself.
  tooLong.names[0] = std::string(MeshMaterials::kMaxName + 1, 'x');
  const struct {
    std::string answer, why;
  } kBad[] = {
      {ReaderProtocol::encodeMesh(vertices, triangles, outOfRange),
       "the reader's triangle 1 has material 2 of 2"},
      {ReaderProtocol::encodeMesh(vertices, triangles, tooLong),
       "the reader's material 0 is cut or too long"},
      {answer.substr(0, answer.size() - 2), "the reader's material indices end at triangle 1"},
      {answer + "xy", "the reader's answer has 2 bytes after its materials"},
  };
  // New arrays for each answer, so leftovers of an earlier decode cannot hide an allocation.
  for (const auto& c : kBad) {
    Vantor::Memory::Array<MeshVertex> bv;
    Vantor::Memory::Array<MeshTriangle> bt;
    MeshMaterials bm;
    const ReaderProtocol::Decoded d = ReaderProtocol::decode(c.answer, most, bv, bt, bm);
    EXPECT_EQ(d.kind, ReaderProtocol::Decoded::Kind::Bad) << c.why;
    EXPECT_EQ(d.text, c.why);
    EXPECT_EQ(bv.size(), 0);
    EXPECT_TRUE(bm.names.empty());
  }
}
