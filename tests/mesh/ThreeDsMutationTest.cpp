// Damaged copies of realistic .3ds files through the real loader: each either loads a
// mesh with indices in range and finite positions or fails with a Fatal naming the
// file; none crashes, hangs or trips a sanitizer, in this process or in the reader
// process (lib3ds's string copies go to ones the sanitizer sees, FortifiedCopies.cpp).

#include <gtest/gtest.h>
#include <lib3ds/file.h>
#include <lib3ds/mesh.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "MeshTestFiles.h"
#include "ThreeDsFixtures.h"
#include "mesh/FortifiedCopies.h"
#include "mesh/MeshFormat_3ds.h"
#include "mesh/MeshReader.h"
#include "mesh/ThreeDsCheck.h"
#include "mesh/ThreeDsChunks.h"
#include "vantor/Errors/Errors.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Vantor::Errors::Fatal;

void set16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<unsigned char>(v);
  b[at + 1] = static_cast<unsigned char>(v >> 8);
}
void set32(Bytes& b, size_t at, uint32_t v) {
  set16(b, at, v & 0xFFFF);
  set16(b, at + 2, v >> 16);
}

// Loads `path` through the loader and counts how it ended.
struct Outcomes {
  int loaded = 0, refusedByValidation = 0, refusedByReader = 0;

  void load(const Bytes& bytes, const std::string& path, const std::string& what) {
    writeFile(path, bytes);
    std::string checkError;
    try {
      ThreeDsCheck::check(bytes.data(), bytes.size(), path.c_str());
    } catch (const Fatal& e) {
      checkError = e.message();
    }
    Vantor::Memory::Array<MeshVertex> vertices;
    Vantor::Memory::Array<MeshTriangle> triangles;
    std::string error;
    testing::internal::CaptureStderr();
    try {
      ReaderLimits limits;
      limits.seconds = 20.0;
      MeshMaterials materials;
      MeshReader(limits).read(MeshFileFormat::ThreeDs, path, vertices, triangles, materials);
    } catch (const Fatal& e) {
      error = e.message();
    }
    const std::string console = testing::internal::GetCapturedStderr();
    if (error.empty()) {
      ++loaded;
      EXPECT_EQ(checkError, "") << what;
      ASSERT_GT(triangles.size(), 0) << what;
      for (int32_t t = 0; t < triangles.size(); ++t) {
        for (uint32_t v : triangles[t].v) {
          ASSERT_LT(v, static_cast<uint32_t>(vertices.size())) << what << ", triangle " << t;
        }
      }
      for (int32_t v = 0; v < vertices.size(); ++v) {
        for (float c : vertices[v].position)
          ASSERT_TRUE(std::isfinite(c)) << what << ", vertex " << v;
      }
      return;
    }
    EXPECT_NE(error.find(path), std::string::npos) << what << ": " << error;
    if (!checkError.empty()) {
      ++refusedByValidation;
      EXPECT_EQ(error, checkError) << what;
      return;
    }
    ++refusedByReader;
    // A reader that stopped (a crash, a sanitizer report, a hang) is a fault here.
    EXPECT_EQ(error.find("is damaged"), std::string::npos) << what << ": " << error << "\n"
                                                           << console;
  }
};

// The undamaged fixtures load whole, with the loader's usual console line.
TEST(ThreeDsMutation, FixturesLoadWhole) {
  for (const ThreeDsFixture& fixture : writeThreeDsFixtures(fixtureDir())) {
    Vantor::Memory::Array<MeshVertex> vertices;
    Vantor::Memory::Array<MeshTriangle> triangles;
    testing::internal::CaptureStderr();
    MeshMaterials materials;
    MeshReader().read(MeshFileFormat::ThreeDs, fixture.path, vertices, triangles, materials);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              " (" + std::to_string(fixture.points) + " points, " +
                  std::to_string(fixture.triangles) + " triangles) ");
    EXPECT_EQ(vertices.size(), fixture.points);
    EXPECT_EQ(triangles.size(), fixture.triangles);
  }
}

TEST(ThreeDsMutation, DamagedCopiesLoadOrFailCleanly) {
  const std::string dir = fixtureDir();
  const std::string path = dir + "damaged.3ds";
  std::mt19937 random(20261222);
  auto below = [&](size_t n) { return static_cast<size_t>(random() % n); };
  Outcomes outcomes;
  int copies = 0;
  auto tryCopy = [&](const Bytes& bytes, const std::string& what) {
    ++copies;
    outcomes.load(bytes, path, what);
  };

  for (const ThreeDsFixture& fixture : writeThreeDsFixtures(dir)) {
    const Bytes good = readFile(fixture.path);
    const std::vector<ThreeDsChunks::Chunk> chunks =
        ThreeDsChunks::walk(good.data(), good.size(), fixture.path.c_str());
    const std::string name = fixture.path.substr(dir.size());

    // Random byte changes at 1 to 12 places.
    for (int copy = 0; copy < 300; ++copy) {
      Bytes b = good;
      const size_t places = 1 + below(12);
      for (size_t k = 0; k < places; ++k)
        b[below(b.size())] ^= static_cast<unsigned char>(1 + below(255));
      tryCopy(b, name + " byte changes, copy " + std::to_string(copy));
    }
    // Cut tails.
    for (int copy = 0; copy < 40; ++copy) {
      const size_t n = below(good.size());
      tryCopy(Bytes(good.begin(), good.begin() + static_cast<long>(n)),
              name + " cut at " + std::to_string(n));
    }
    for (const ThreeDsChunks::Chunk& c : chunks) {
      const std::string at =
          name + " chunk " + std::to_string(c.id) + " at " + std::to_string(c.offset);
      // Lengths too large, too small, below the header and zero.
      const uint32_t lengths[] = {static_cast<uint32_t>(c.length + 1 + below(64)), 0xFFFFFFFFu,
                                  static_cast<uint32_t>(c.length > 6 ? 6 + below(c.length - 6) : 5),
                                  static_cast<uint32_t>(1 + below(5)), 0};
      for (uint32_t length : lengths) {
        Bytes b = good;
        set32(b, c.offset + 2, length);
        tryCopy(b, at + " length " + std::to_string(length));
      }
      // Counts of points, point flags, texels and faces raised.
      if (c.id == 0x4110 || c.id == 0x4111 || c.id == 0x4140 || c.id == 0x4120) {
        const uint32_t count = ThreeDsChunks::u16(c.data);
        for (uint32_t raised :
             {count + 1, count + 1 + static_cast<uint32_t>(below(100)), 0xFFFFu}) {
          Bytes b = good;
          set16(b, c.offset + 6, raised);
          tryCopy(b, at + " count " + std::to_string(raised));
        }
      }
      // Face indices raised past the points of their mesh.
      if (c.id == 0x4120) {
        const size_t faces = ThreeDsChunks::u16(c.data);
        for (int copy = 0; copy < 10; ++copy) {
          Bytes b = good;
          const size_t corner = c.offset + 8 + 8 * below(faces) + 2 * below(3);
          set16(b, corner, static_cast<uint32_t>(ThreeDsChunks::u16(&b[corner]) + 1 + below(300)));
          tryCopy(b, at + " face index raised, copy " + std::to_string(copy));
        }
      }
      // Material groups: the count and the face indices raised.
      if (c.id == 0x4130) {
        const size_t name = std::string(reinterpret_cast<const char*>(c.data)).size() + 1;
        const size_t countAt = c.offset + 6 + name;
        const uint32_t count = ThreeDsChunks::u16(&good[countAt]);
        for (uint32_t raised : {count + 1, count + 50, 0xFFFFu}) {
          Bytes b = good;
          set16(b, countAt, raised);
          tryCopy(b, at + " material count " + std::to_string(raised));
        }
        for (int copy = 0; copy < 5 && count > 0; ++copy) {
          Bytes b = good;
          const size_t entry = countAt + 2 + 2 * below(count);
          set16(b, entry,
                static_cast<uint32_t>(ThreeDsChunks::u16(&b[entry]) + 100 + below(60000)));
          tryCopy(b, at + " material face raised, copy " + std::to_string(copy));
        }
      }
    }
  }
  std::printf("%d damaged copies: %d loaded, %d refused by validation, %d refused by lib3ds\n",
              copies, outcomes.loaded, outcomes.refusedByValidation, outcomes.refusedByReader);
  EXPECT_GE(copies, 1000);
  EXPECT_GT(outcomes.refusedByValidation, copies / 2);
}

// The routing works: lib3ds's own string copies in this process go through it, and
// the material-group write past the face array that lib3ds makes when nothing checks
// the file first is reported by the sanitizer.
TEST(ThreeDsMutation, SanitizerSeesLib3dsStringCopies) {
  const int before = g_RoutedStringCopies;
  lib3ds_mesh_free(lib3ds_mesh_new("probe"));
  EXPECT_GT(g_RoutedStringCopies, before);

#ifdef __SANITIZE_ADDRESS__
  // The box's material group names face 0 first: make it the face after the last.
  const std::string dir = fixtureDir();
  const ThreeDsFixture box = writeThreeDsFixtures(dir)[1];
  Bytes b = readFile(box.path);
  const std::vector<ThreeDsChunks::Chunk> chunks =
      ThreeDsChunks::walk(b.data(), b.size(), box.path.c_str());
  for (const ThreeDsChunks::Chunk& c : chunks) {
    if (c.id != 0x4130) continue;
    const size_t name = std::string(reinterpret_cast<const char*>(c.data)).size() + 1;
    set16(b, c.offset + 6 + name + 2, 12);
  }
  const std::string path = dir + "overflow.3ds";
  writeFile(path, b);
  EXPECT_DEATH(lib3ds_file_free(lib3ds_file_load(path.c_str())), "heap-buffer-overflow");
#endif
}

}  // namespace
