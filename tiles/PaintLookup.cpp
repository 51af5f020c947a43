#include "tiles/PaintLookup.h"

#include <algorithm>
#include <cmath>

#include "octree/FaceDirections.h"

CVertex clampToCube(const CVertex& p) {
  return CVertex(std::clamp(p[0], 0.0, 1.0), std::clamp(p[1], 0.0, 1.0),
                 std::clamp(p[2], 0.0, 1.0));
}

bool paintTexel(CPaintNode& root, TileManager& tiles, const CVertex& point, const CVertex& n,
                int& x, int& y) {
  // Points just outside the cube (a face on its side, rounded) are read on its side.
  const CVertex p = clampToCube(point);
  const LeafRef found = root.findLeaf(p);
  if (found.node == nullptr) return false;
  const LeafRef leaf = found.node->leafRef(found.ijk[0], found.ijk[1], found.ijk[2]);
  const LeafRef master = leaf.node->master(leaf.ijk[0], leaf.ijk[1], leaf.ijk[2]);
  const TileInfo& t = tiles.tileNfo(master);

  // The dominant face, else the present face closest to the normal.
  int face = faceIndex(dominantDirection(n));
  if (((t.leaf.fid >> face) & 1) == 0) {
    double best = -10;
    for (int f = 0; f < 6; ++f) {
      const double score = ((f & 1) == 0 ? 1.0 : -1.0) * n[f / 2];
      if (((t.leaf.fid >> f) & 1) != 0 && score > best) {
        best = score;
        face = f;
      }
    }
  }
  const CBox cell = leaf.node->childBox(leaf.ijk[0], leaf.ijk[1], leaf.ijk[2]);
  const CVertex m = cell.corner(0, 0, 0);
  const double e = cell.corner(1, 1, 1).x() - m.x();
  double ab[2];
  int k = 0;
  for (int a = 0; a < 3; ++a)
    if (a != face / 2) ab[k++] = std::clamp((p[a] - m[a]) / e, 0.0, 1.0);
  x = t.x + face * t.size + int(std::lround(ab[0] * (t.size - 1)));
  y = t.y + int(std::lround(ab[1] * (t.size - 1)));
  return true;
}
