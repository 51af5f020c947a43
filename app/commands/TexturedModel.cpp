#include "app/commands/TexturedModel.h"

#include <algorithm>
#include <cmath>

#include "app/commands/TextureDilation.h"
#include "mesh/MeshStreams.h"
#include "tiles/SurfacePieces.h"

namespace {

using Vantor::Image::ImageRGB;

// The grey the fragment program shows outside every leaf.
constexpr uint8_t kOutsideGrey = 102;

// The texture: the shown paint down to `rows` rows, dilated from the tile texels of
// `occupied` (255 where a tile lies), and one row for the outside grey.
ImageRGB paintTexture(CPaintTree& tree, int rows) {
  Vantor::Memory::Array2D<Vantor::Math::Tuple4b> paint;
  tree.readPaint(paint);
  const Vantor::Memory::Array2D<uint8_t>& occupied = tree.tileManager().occupancy();
  const int w = paint.xsize();
  ImageRGB texture(w, rows + 1, 0);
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
    texture.pixel(x, rows) = ImageRGB::Pixel(kOutsideGrey, kOutsideGrey, kOutsideGrey);
  return texture;
}

}  // namespace

TexturedModel texturedModel(const Mesh& mesh, CPaintTree& tree, bool smoothNormals) {
  TexturedModel model;
  const int rows = std::max(1, tree.tileManager().usedRows());
  model.texture = paintTexture(tree, rows);
  const double W = double(model.texture.w()), H = double(model.texture.h());

  const MeshStreams streams = meshStreams(mesh, smoothNormals);
  const size_t triangles = streams.indices.size() / 3;
  model.trianglesIn = int(triangles);
  const double scale = mesh.modelScale();
  const double* offset = mesh.modelOffset();
  std::vector<SurfacePiece> pieces;
  for (size_t i = 0; i < triangles; ++i) {
    double p[3][3], n[3][3];
    for (int c = 0; c < 3; ++c) {
      const size_t v = streams.indices[3 * i + size_t(c)];
      for (int a = 0; a < 3; ++a) {
        p[c][a] = streams.positions[3 * v + size_t(a)];
        n[c][a] = streams.normals[3 * v + size_t(a)];
      }
    }
    pieces.clear();
    cutTriangle(*tree.root(), tree.tileManager(), p, n, pieces);
    model.pieces += int(pieces.size());
    for (const SurfacePiece& piece : pieces) {
      // The piece's corners, then its fan.
      const uint32_t first = uint32_t(model.positions.size() / 3);
      for (const PieceCorner& c : piece.corners) {
        double length = 0;
        for (int a = 0; a < 3; ++a) length += c.normal[a] * c.normal[a];
        length = std::sqrt(length);
        for (int a = 0; a < 3; ++a) {
          model.positions.push_back(float(c.point[a] * scale + offset[a]));
          model.normals.push_back(length > 0 ? float(c.normal[a] / length) : a == 2 ? 1.0f : 0.0f);
        }
        if (piece.onTile) {
          model.uvs.push_back(float((c.texel[0] + 0.5) / W));
          model.uvs.push_back(float((c.texel[1] + 0.5) / H));
        } else {
          model.uvs.push_back(float(0.5 / W));
          model.uvs.push_back(float((H - 0.5) / H));
        }
      }
      for (size_t k = 1; k + 1 < piece.corners.size(); ++k) {
        model.indices.push_back(first);
        model.indices.push_back(first + uint32_t(k));
        model.indices.push_back(first + uint32_t(k + 1));
      }
    }
  }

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
  return model;
}
