#include "tiles/SurfacePieces.h"

#include <cmath>

#include "octree/FaceDirections.h"
#include "tiles/PaintLookup.h"

namespace {

using Polygon = std::vector<PieceCorner>;

// Whether corner a comes before corner b in the order of their points (x, then y, z).
bool before(const PieceCorner& a, const PieceCorner& b) {
  for (int i = 0; i < 3; ++i)
    if (a.point[i] != b.point[i]) return a.point[i] < b.point[i];
  return false;
}

// The corner at t between a and b, every linear quantity interpolated. It is worked
// out from the first of the two in point order, so that the two triangles of an edge
// get the same corner where a plane crosses it (no crack between their pieces).
PieceCorner between(const PieceCorner& first, const PieceCorner& second, double t) {
  const bool swap = before(second, first);
  const PieceCorner& a = swap ? second : first;
  const PieceCorner& b = swap ? first : second;
  if (swap) t = 1.0 - t;
  PieceCorner c{};
  for (int i = 0; i < 3; ++i) {
    c.point[i] = a.point[i] + t * (b.point[i] - a.point[i]);
    c.normal[i] = a.normal[i] + t * (b.normal[i] - a.normal[i]);
  }
  return c;
}

// Splits `poly` by the sign of the linear function `value` of its corners: the part
// where it is below 0 into `below`, the rest into `above` (either may end empty).
template <class Value>
void split(const Polygon& poly, const Value& value, Polygon& below, Polygon& above) {
  below.clear();
  above.clear();
  const size_t n = poly.size();
  for (size_t i = 0; i < n; ++i) {
    const PieceCorner& a = poly[i];
    const PieceCorner& b = poly[(i + 1) % n];
    const double va = value(a), vb = value(b);
    (va < 0 ? below : above).push_back(a);
    if ((va < 0) != (vb < 0)) {
      const PieceCorner c = between(a, b, va / (va - vb));
      below.push_back(c);
      above.push_back(c);
    }
  }
  if (below.size() < 3) below.clear();
  if (above.size() < 3) above.clear();
}

// Appends `piece` unless it has no area (its corners on a line, after a split through
// a corner).
void emit(SurfacePiece&& piece, std::vector<SurfacePiece>& out) {
  if (pieceArea(piece) > 0.0) out.push_back(std::move(piece));
}

// The score of face f for a normal: its component along the face's direction.
double score(int f, const double n[3]) { return ((f & 1) == 0 ? 1.0 : -1.0) * n[f / 2]; }

// The pieces of a polygon inside one leaf cell: split where two present faces score
// alike, then each part on the face the lookup picks at its centre.
void cutInLeaf(const Polygon& poly, CPaintNode& node, int i, int j, int k, TileManager& tiles,
               std::vector<SurfacePiece>& out) {
  const LeafRef master = node.master(i, j, k);
  const TileInfo& t = tiles.tileNfo(master);
  const uint8_t fid = uint8_t(t.leaf.fid);
  std::vector<Polygon> parts{poly}, next;
  Polygon below, above;
  for (int f = 0; f < 6; ++f) {
    for (int g = f + 1; g < 6; ++g) {
      if (((fid >> f) & 1) == 0 || ((fid >> g) & 1) == 0) continue;
      next.clear();
      for (const Polygon& part : parts) {
        split(
            part, [&](const PieceCorner& c) { return score(f, c.normal) - score(g, c.normal); },
            below, above);
        if (!below.empty()) next.push_back(below);
        if (!above.empty()) next.push_back(above);
      }
      parts.swap(next);
    }
  }

  const CBox cell = node.childBox(i, j, k);
  const CVertex lo = cell.corner(0, 0, 0);
  const double edge = cell.corner(1, 1, 1).x() - lo.x();
  for (Polygon& part : parts) {
    double centre[3] = {0, 0, 0};
    for (const PieceCorner& c : part)
      for (int a = 0; a < 3; ++a) centre[a] += c.normal[a] / double(part.size());
    const int face = lookupFace(fid, CVertex(centre[0], centre[1], centre[2]));
    SurfacePiece piece;
    piece.onTile = true;
    for (int a = 0; a < 3; ++a) piece.cellLo[a] = lo[a];
    piece.cellEdge = edge;
    piece.face = face;
    for (PieceCorner& c : part) {
      double offsets[2];
      tileOffsets(t.size, lo, edge, face, CVertex(c.point[0], c.point[1], c.point[2]), offsets);
      c.texel[0] = t.x + face * t.size + offsets[0];
      c.texel[1] = t.y + offsets[1];
    }
    piece.corners = std::move(part);
    emit(std::move(piece), out);
  }
}

// The pieces of a polygon inside the box of `node`: split at its three mid planes into
// the slots, on into child nodes and leaves; parts in empty slots are off every tile.
void cutInNode(const Polygon& poly, CPaintNode& node, TileManager& tiles,
               std::vector<SurfacePiece>& out) {
  const CBox box = node.nodeBox();
  const CVertex lo = box.corner(0, 0, 0), hi = box.corner(1, 1, 1);
  double mid[3];
  for (int a = 0; a < 3; ++a) mid[a] = 0.5 * (lo[a] + hi[a]);
  // Slot (i, j, k): the halves along x, then y, then z.
  Polygon halves[2], quarters[2][2], eighths[2][2][2];
  split(
      poly, [&](const PieceCorner& c) { return c.point[0] - mid[0]; }, halves[0], halves[1]);
  for (int i = 0; i < 2; ++i) {
    split(
        halves[i], [&](const PieceCorner& c) { return c.point[1] - mid[1]; }, quarters[i][0],
        quarters[i][1]);
    for (int j = 0; j < 2; ++j) {
      split(
          quarters[i][j], [&](const PieceCorner& c) { return c.point[2] - mid[2]; },
          eighths[i][j][0], eighths[i][j][1]);
      for (int k = 0; k < 2; ++k) {
        const Polygon& part = eighths[i][j][k];
        if (part.empty()) continue;
        if (CPaintNode* child = node.child(i, j, k)) {
          cutInNode(part, *child, tiles, out);
        } else if (node.isLeaf(i, j, k)) {
          cutInLeaf(part, node, i, j, k, tiles, out);
        } else {
          SurfacePiece piece;
          piece.corners = part;
          emit(std::move(piece), out);
        }
      }
    }
  }
}

}  // namespace

void cutTriangle(CPaintNode& root, TileManager& tiles, const double points[3][3],
                 const double normals[3][3], std::vector<SurfacePiece>& out) {
  Polygon triangle(3);
  for (int c = 0; c < 3; ++c) {
    for (int a = 0; a < 3; ++a) {
      triangle[size_t(c)].point[a] = points[c][a];
      triangle[size_t(c)].normal[a] = normals[c][a];
    }
    triangle[size_t(c)].texel[0] = triangle[size_t(c)].texel[1] = 0.0;
  }
  cutInNode(triangle, root, tiles, out);
}

double pieceArea(const SurfacePiece& piece) {
  // Half the length of the sum of the fan's cross products.
  double sum[3] = {0, 0, 0};
  const std::vector<PieceCorner>& c = piece.corners;
  for (size_t i = 1; i + 1 < c.size(); ++i) {
    double u[3], v[3];
    for (int a = 0; a < 3; ++a) {
      u[a] = c[i].point[a] - c[0].point[a];
      v[a] = c[i + 1].point[a] - c[0].point[a];
    }
    sum[0] += u[1] * v[2] - u[2] * v[1];
    sum[1] += u[2] * v[0] - u[0] * v[2];
    sum[2] += u[0] * v[1] - u[1] * v[0];
  }
  return 0.5 * std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
}
