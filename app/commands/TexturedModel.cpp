/*
 * Builds a textured triangle model of a mesh in two ways: by cutting its triangles into the pieces
 * of the paint tiles with the paint map as one atlas, or by keeping its own triangles and texture
 * coordinates with one baked image per material. Both append to the same parallel vertex arrays
 * through addPositionAndNormal, which must be followed by exactly one uv pair per call, and both
 * finish with setBox. The atlas path makes its texture first, because the texture's size, grey row
 * included, scales the uvs.
 */
#include "app/commands/TexturedModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/commands/TextureDilation.h"
#include "mesh/MeshStreams.h"
#include "tiles/PaintLookup.h"
#include "tiles/SurfacePieces.h"
#include "vantor/System/Parallel.h"
#include "vantor/System/Progress.h"

namespace {

using Vantor::Image::ImageRGB;

// The texture: the shown paint down to `rows` rows, dilated from the tile texels (the
// tile manager's occupancy, 255 where a tile lies), and one row for the outside grey.
ImageRGB paintTexture(CPaintTree& tree, int rows) {
  Vantor::Memory::Array2D<Vantor::Math::Tuple4b> paint;
  tree.readPaint(paint);
  const Vantor::Memory::Array2D<uint8_t>& occupied = tree.tileManager().occupancy();
  const int w = paint.xsize();
  ImageRGB texture(w, rows + 1, 0);
  // The flags cover only the paint rows. dilateTexture takes its row count from their number, so
  // it neither reads nor overwrites the grey row below them.
  std::vector<uint8_t> filled(size_t(w) * size_t(rows), 0);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < w; ++x) {
      const Vantor::Math::Tuple4b& p = paint(x, y);
      texture.pixel(x, y) = ImageRGB::Pixel(p[0], p[1], p[2]);
      filled[size_t(y) * size_t(w) + size_t(x)] = occupied(x, y) == 255 ? 1 : 0;
    }
  }
  dilateTexture(texture, filled, TexturedModel::kDilation);
  for (int x = 0; x < w; ++x)
    texture.pixel(x, rows) = ImageRGB::Pixel(kOutsideLeafGrey, kOutsideLeafGrey, kOutsideLeafGrey);
  return texture;
}

// Appends point `p` (unit-cube coordinates) in the model's own coordinates and normal
// `n` made unit (+Z when it has no length) to the model's vertex arrays.
void addPositionAndNormal(TexturedModel& model, const Mesh& mesh, const double p[3],
                          const double n[3]) {
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (int a = 0; a < 3; ++a) {
    model.positions.push_back(float(p[a] * mesh.modelScale() + mesh.modelOffset()[a]));
    model.normals.push_back(length > 0 ? float(n[a] / length) : a == 2 ? 1.0f : 0.0f);
  }
}

// The box of the model's positions.
void setBox(TexturedModel& model) {
  // Without positions the box stays inverted, lo at 1e30 and hi at -1e30.
  for (int a = 0; a < 3; ++a) {
    model.lo[a] = 1e30f;
    model.hi[a] = -1e30f;
  }
  for (size_t v = 0; v < model.positions.size(); v += 3) {
    for (int a = 0; a < 3; ++a) {
      model.lo[a] = std::min(model.lo[a], model.positions[v + size_t(a)]);
      model.hi[a] = std::max(model.hi[a], model.positions[v + size_t(a)]);
    }
  }
}

}  // namespace

size_t TexturedModel::triangleCount() const {
  size_t n = 0;
  for (const Part& part : parts) n += part.indices.size() / 3;
  return n;
}

TexturedModel texturedModel(const Mesh& mesh, CPaintTree& tree, bool smoothNormals) {
  TexturedModel model;
  // At least one paint row is kept even when no tile is used, so the grey row is never the only
  // one.
  const int rows = std::max(1, tree.tileManager().usedRows());
  model.parts.resize(1);
  TexturedModel::Part& part = model.parts[0];
  part.texture = paintTexture(tree, rows);
  const double W = double(part.texture.w()), H = double(part.texture.h());

  const MeshStreams streams = meshStreams(mesh, smoothNormals);
  const size_t triangles = streams.indices.size() / 3;
  model.trianglesIn = int(triangles);
  // The triangles are cut in blocks on one thread per core, a round of blocks at a
  // time, and their pieces added in triangle order.
  constexpr size_t kBlock = 1024, kRound = 256;
  // Rounded up so that a partial block counts: 2500 triangles give 3 blocks, the last with 452. A
  // round holds at most 256 * 1024 = 262144 triangles, which limits how many cut pieces wait in
  // memory at once.
  const size_t blocks = (triangles + kBlock - 1) / kBlock;
  std::vector<std::vector<SurfacePiece>> cut(kRound);
  std::fprintf(stderr, "[export] cutting the triangles into pieces ");
  Vantor::System::ProgressBar::start(int(blocks));
  for (size_t round = 0; round < blocks; round += kRound) {
    const size_t count = std::min(kRound, blocks - round);
    Vantor::System::parallelFor(int64_t(count), 0, [&](int64_t b, unsigned) {
      // Each task writes only the list of its own block, so the lists need no lock. They are
      // reused from round to round and must be emptied first, or pieces of the previous round
      // would be added again.
      std::vector<SurfacePiece>& out = cut[size_t(b)];
      out.clear();
      const size_t first = (round + size_t(b)) * kBlock, end = std::min(triangles, first + kBlock);
      for (size_t i = first; i < end; ++i) {
        double p[3][3], n[3][3];
        for (int c = 0; c < 3; ++c) {
          const size_t v = streams.indices[3 * i + size_t(c)];
          for (int a = 0; a < 3; ++a) {
            p[c][a] = streams.positions[3 * v + size_t(a)];
            n[c][a] = streams.normals[3 * v + size_t(a)];
          }
        }
        cutTriangle(*tree.root(), tree.tileManager(), p, n, out);
      }
    });
    for (size_t b = 0; b < count; ++b) {
      model.pieces += int(cut[b].size());
      for (const SurfacePiece& piece : cut[b]) {
        // The piece's corners, then its fan.
        const uint32_t first = uint32_t(model.positions.size() / 3);
        // The index of the first corner was taken before this loop grows the arrays. Pieces share
        // no vertices, not even along a common cut, since their texture coordinates may differ
        // there.
        for (const PieceCorner& c : piece.corners) {
          addPositionAndNormal(model, mesh, c.point, c.normal);
          if (piece.onTile) {
            // Half a texel is added to reach the texel's centre. H counts the grey row too: with
            // 255 paint rows it is 256, and texel row 0 gets v = 0.5 / 256.
            model.uvs.push_back(float((c.texel[0] + 0.5) / W));
            model.uvs.push_back(float((c.texel[1] + 0.5) / H));
          } else {
            // All corners get the same point, the centre of the first texel in the grey row, so
            // the whole piece has one flat colour.
            model.uvs.push_back(float(0.5 / W));
            model.uvs.push_back(float((H - 0.5) / H));
          }
        }
        // Four corners 0 to 3 give the triangles (0, 1, 2) and (0, 2, 3); fewer than three give
        // none. The fan keeps the corners' order and so their winding, and it covers the piece
        // correctly only if that is convex.
        for (size_t k = 1; k + 1 < piece.corners.size(); ++k) {
          part.indices.push_back(first);
          part.indices.push_back(first + uint32_t(k));
          part.indices.push_back(first + uint32_t(k + 1));
        }
      }
    }
    Vantor::System::ProgressBar::update(int(round + count));
  }
  Vantor::System::ProgressBar::update(int(blocks));
  Vantor::System::ProgressBar::end();

  setBox(model);
  return model;
}

TexturedModel bakedModel(const Mesh& mesh, std::vector<BakedTexture>&& baked, bool smoothNormals) {
  TexturedModel model;
  model.trianglesIn = mesh.triangleCount();
  // A part per material that has triangles.
  std::vector<size_t> partOf(baked.size(), 0);
  for (size_t m = 0; m < baked.size(); ++m) {
    if (baked[m].triangles == 0) continue;
    // Materials without triangles get no part, so part numbers can lag behind material numbers:
    // triangle counts 5, 0, 7 give parts 0 and 1, with material 2 in part 1.
    partOf[m] = model.parts.size();
    model.parts.emplace_back();
    model.parts.back().material = baked[m].material;
    model.parts.back().texture = std::move(baked[m].image);
  }
  auto addVertex = [&](const MeshVertex& v, const CVertex& n) {
    const double p[3] = {v.position[0], v.position[1], v.position[2]};
    const double normal[3] = {n[0], n[1], n[2]};
    addPositionAndNormal(model, mesh, p, normal);
    model.uvs.push_back(v.uv[0]);
    model.uvs.push_back(1.0f - v.uv[1]);
  };
  const std::vector<CPolygon> polygons = mesh.polygonList(smoothNormals);
  if (smoothNormals) {
    // Every mesh vertex is added once, in mesh order, so the mesh's own vertex indices hold for
    // the model and can be shared by all parts.
    for (int32_t i = 0; i < mesh.vertexCount(); ++i) {
      const MeshVertex& v = mesh.vertex(i);
      addVertex(v, CVertex(v.normal[0], v.normal[1], v.normal[2]));
    }
  }
  for (int32_t t = 0; t < mesh.triangleCount(); ++t) {
    // A material number past the end falls back to the last entry. `baked` must not be empty when
    // the mesh has triangles, as size() - 1 would wrap around.
    const size_t m = partOf[std::min<size_t>(mesh.triangleMaterial(t), baked.size() - 1)];
    for (int c = 0; c < 3; ++c) {
      const uint32_t v = mesh.triangle(t).v[c];
      if (smoothNormals) {
        model.parts[m].indices.push_back(v);
      } else {
        // The index has to be taken before addVertex appends, while the position count still
        // equals the number of the coming vertex.
        model.parts[m].indices.push_back(uint32_t(model.positions.size() / 3));
        addVertex(mesh.vertex(int32_t(v)), polygons[size_t(t)].normal(c));
      }
    }
  }
  setBox(model);
  return model;
}
