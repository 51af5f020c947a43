/*
 * Turns the paint on the mesh into files that other programs can read. exportPaintedMesh chooses
 * the route by extension: the textured formats get a TexturedModel, while the PLY route reads the
 * paint back, averages it per vertex in vertexColours and hands the result to writeColouredPly.
 * writeBakedPaint makes the textures that exportPaintedMesh can take over through its `baked`
 * pointer, so a bake meant for a model has to run first. Both of these work on g_Mesh, g_PaintTree
 * and g_SmoothNormals, whereas the two PLY helpers get all they need as arguments.
 */
#include "app/commands/PaintExport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

#include "app/Globals.h"
#include "app/commands/FileBytes.h"
#include "app/commands/GltfFile.h"
#include "app/commands/ObjFile.h"
#include "app/commands/PaintBake.h"
#include "app/commands/TexturedModel.h"
#include "mesh/MeshFiles.h"
#include "tiles/PaintLookup.h"
#include "vantor/Image/ImageFormat.h"
#include "vantor/System/Parallel.h"
#include "vantor/System/Progress.h"

// Works in two passes. The threads first store one packed texel per corner, each corner having its
// own slot, so no lock is needed; a single thread then adds the corners up per vertex, because
// neighbouring triangles share vertices and would collide there.
std::vector<VertexColour> vertexColours(const Mesh& mesh, CPaintTree& tree,
                                        const Vantor::Memory::Array2D<Vantor::Math::Tuple4b>& paint,
                                        bool smoothNormals) {
  // The texel of every corner, triangles shared out over the threads in blocks: the
  // lookups only read the octree, the tile records and the paint. kNoTexel marks a
  // corner that finds no leaf.
  constexpr uint32_t kNoTexel = ~uint32_t{0};
  constexpr int32_t kBlock = 4096;
  const int32_t triangles = mesh.triangleCount();
  // Rounds up so that the last, partly filled block is counted: 10000 triangles give (10000 +
  // 4095) / 4096 = 3 blocks, the third running from 8192 to 10000. The 64-bit sum cannot overflow
  // for a count near the 32-bit limit.
  const int64_t blocks = (int64_t(triangles) + kBlock - 1) / kBlock;
  // A packed colour fills only the low 24 bits, so no colour can be mistaken for kNoTexel, white
  // included.
  std::vector<uint32_t> cornerTexel(3 * size_t(triangles), kNoTexel);
  std::fprintf(stderr, "[export] colouring vertices ");
  Vantor::System::ProgressBar::start(int(blocks));
  Vantor::System::parallelFor(
      blocks, 0,
      [&](int64_t block, unsigned) {
        const int32_t end = int32_t(std::min<int64_t>(triangles, (block + 1) * kBlock));
        for (int32_t t = int32_t(block * kBlock); t < end; ++t) {
          const MeshTriangle& tri = mesh.triangle(t);
          CVertex p[3];
          for (int c = 0; c < 3; ++c) {
            const float* q = mesh.vertex(int32_t(tri.v[c])).position;
            p[c].set(q[0], q[1], q[2]);
          }
          // Left unnormalised: its length is twice the triangle's area, and it is the zero vector
          // for a degenerate triangle.
          const CVertex face = (p[1] - p[0]).cross(p[2] - p[0]);
          for (int c = 0; c < 3; ++c) {
            const MeshVertex& v = mesh.vertex(int32_t(tri.v[c]));
            const CVertex normal =
                smoothNormals ? CVertex(v.normal[0], v.normal[1], v.normal[2]) : face;
            int x, y;
            // A corner without a leaf keeps kNoTexel and is left out of the mean, so it does not
            // darken its vertex.
            if (!paintTexel(*tree.root(), tree.tileManager(), p[c], normal, x, y)) continue;
            const Vantor::Math::Tuple4b& texel = paint(x, y);
            // Red goes into the lowest byte and the fourth component is dropped: (255, 128, 0)
            // becomes 0x0080FF. The averaging below unpacks with the same shifts.
            cornerTexel[3 * size_t(t) + size_t(c)] =
                uint32_t(texel[0]) | uint32_t(texel[1]) << 8 | uint32_t(texel[2]) << 16;
          }
        }
      },
      [](int64_t done) { Vantor::System::ProgressBar::update(int(done)); });
  Vantor::System::ProgressBar::update(int(blocks));
  Vantor::System::ProgressBar::end();

  // Sums of the corner colours and the corner counts, per vertex, and their rounded
  // means.
  const size_t n = size_t(mesh.vertexCount());
  // The fourth element is the number of corners that found a texel. A 32-bit sum has room for more
  // than 16 million corners of value 255.
  std::vector<std::array<uint32_t, 4>> sums(n, {0, 0, 0, 0});
  for (int32_t t = 0; t < triangles; ++t) {
    for (int c = 0; c < 3; ++c) {
      const uint32_t texel = cornerTexel[3 * size_t(t) + size_t(c)];
      if (texel == kNoTexel) continue;
      std::array<uint32_t, 4>& sum = sums[mesh.triangle(t).v[c]];
      for (int k = 0; k < 3; ++k) sum[k] += (texel >> (8 * k)) & 0xFF;
      ++sum[3];
    }
  }
  std::vector<VertexColour> colours(n, {0, 0, 0});
  for (size_t v = 0; v < n; ++v) {
    const uint32_t count = sums[v][3];
    if (count == 0) continue;
    // Adding half the count before dividing rounds to the nearest value: a sum of 5 over 2 corners
    // gives (5 + 1) / 2 = 3, where plain division would give 2.
    for (int k = 0; k < 3; ++k) colours[v][k] = uint8_t((sums[v][k] + count / 2) / count);
  }
  return colours;
}

// The header fixes the layout of the body, so the order and sizes of the put calls have to change
// together with its property lines. Numbers are copied as they lie in memory, which matches the
// declared little-endian format on a little-endian host.
void writeColouredPly(const char* fileName, const Mesh& mesh,
                      const std::vector<VertexColour>& colours) {
  const std::string header =
      "ply\nformat binary_little_endian 1.0\ncomment painted with Quiltmap\nelement vertex " +
      std::to_string(mesh.vertexCount()) +
      "\nproperty float x\nproperty float y\nproperty float z\nproperty float nx\n"
      "property float ny\nproperty float nz\nproperty uchar red\nproperty uchar green\n"
      "property uchar blue\nelement face " +
      std::to_string(mesh.triangleCount()) +
      "\nproperty list uchar uint vertex_indices\nend_header\n";

  // The records in memory first (27 bytes per vertex, 13 per face), then one write.
  std::string body;
  body.reserve(size_t(mesh.vertexCount()) * 27 + size_t(mesh.triangleCount()) * 13);
  auto put = [&body](const void* data, size_t size) {
    body.append(static_cast<const char*>(data), size);
  };
  static_assert(sizeof(float) == 4, "PLY floats are 4 bytes");
  for (int32_t v = 0; v < mesh.vertexCount(); ++v) {
    put(mesh.vertex(v).position, 12);
    put(mesh.vertex(v).normal, 12);
    // The checked access throws std::out_of_range when `colours` is shorter than the vertex list,
    // and that happens before the file is touched.
    put(colours.at(size_t(v)).data(), 3);
  }
  for (int32_t t = 0; t < mesh.triangleCount(); ++t) {
    // The one-byte list length that the header declares as uchar, ahead of the three 4-byte
    // indices.
    const unsigned char three = 3;
    put(&three, 1);
    put(mesh.triangle(t).v, 12);
  }

  writeFileBytes(fileName, {header, body});
}

// The whole bake finishes before the first image is saved, so a bake that throws leaves no new
// files.
std::vector<BakedTexture> writeBakedPaint(const std::string& file, int width, int height,
                                          int dilation, const std::string& name) {
  std::vector<BakedTexture> baked =
      bakePaint(*g_Mesh, *g_PaintTree, width, height, g_SmoothNormals, dilation, name);
  for (const BakedTexture& b : baked) {
    // A material without triangles gets no file but stays in the returned vector.
    if (b.triangles == 0) continue;
    const std::string path = bakedFileName(file, b.material);
    Vantor::Image::saveImage(path.c_str(), b.image);
    std::fprintf(stderr, "[bake] wrote %s (%d x %d, %lld texels covered, %lld written twice)\n",
                 path.c_str(), width, height, static_cast<long long>(b.written),
                 static_cast<long long>(b.writtenTwice));
  }
  return baked;
}

void exportPaintedMesh(const char* fileName, bool unlit, std::vector<BakedTexture>* baked) {
  const std::string extension = lowerCaseExtension(fileName);
  if (extension == "glb" || extension == "gltf" || extension == "obj") {
    const auto start = std::chrono::steady_clock::now();
    // The move empties the caller's textures into the model. From here on `baked` serves only as a
    // flag for which message to print.
    const TexturedModel model = baked != nullptr
                                    ? bakedModel(*g_Mesh, std::move(*baked), g_SmoothNormals)
                                    : texturedModel(*g_Mesh, *g_PaintTree, g_SmoothNormals);
    if (extension == "obj") {
      writeObj(fileName, model);
    } else {
      writeGltf(fileName, model, extension == "glb", unlit);
    }
    // The time covers both making the model and writing it.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (baked != nullptr) {
      std::fprintf(stderr,
                   "[export] wrote %s (%d triangles in their own uvs, %zu baked textures) in %.2f "
                   "s\n",
                   fileName, model.trianglesIn, model.parts.size(), seconds);
      return;
    }
    std::fprintf(stderr,
                 "[export] wrote %s (%d triangles in, %d pieces, %zu triangles out, texture %d x "
                 "%d) in %.2f s\n",
                 fileName, model.trianglesIn, model.pieces, model.triangleCount(),
                 model.parts[0].texture.w(), model.parts[0].texture.h(), seconds);
    return;
  }
  Vantor::Memory::Array2D<Vantor::Math::Tuple4b> paint;
  // Read back once, before the lookups, because the worker threads sample this array in memory.
  g_PaintTree->readPaint(paint);
  writeColouredPly(fileName, *g_Mesh, vertexColours(*g_Mesh, *g_PaintTree, paint, g_SmoothNormals));
  std::fprintf(stderr, "[export] wrote %s (%d vertices, %d triangles)\n", fileName,
               g_Mesh->vertexCount(), g_Mesh->triangleCount());
}
