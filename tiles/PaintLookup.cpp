/*
 * Finds the paint texel that a surface point reads. tilePlace goes from the point to its leaf and
 * the master's tile record, picks a face by the normal and scales the point's place in the cell to
 * the tile; paintTexel rounds that to a texel of the map. The cell is the leaf's own, even when
 * the tile belongs to another leaf.
 */
#include "tiles/PaintLookup.h"

#include <algorithm>
#include <cmath>

#include "octree/FaceDirections.h"

CVertex clampToCube(const CVertex& p) {
  return CVertex(std::clamp(p[0], 0.0, 1.0), std::clamp(p[1], 0.0, 1.0),
                 std::clamp(p[2], 0.0, 1.0));
}

int lookupFace(uint8_t fid, const CVertex& n) {
  int face = faceIndex(dominantDirection(n));
  if (((fid >> face) & 1) != 0) return face;
  double best = -10;
  for (int f = 0; f < 6; ++f) {
    // Even faces point along the positive axis f / 2, odd ones along the negative. For n (0.9,
    // 0.4, 0) with only faces 2 and 4 present, the scores are 0.4 and 0, so face 2 wins.
    const double score = ((f & 1) == 0 ? 1.0 : -1.0) * n[f / 2];
    if (((fid >> f) & 1) != 0 && score > best) {
      best = score;
      face = f;
    }
  }
  return face;
}

void tileOffsets(int size, const CVertex& lo, double edge, int face, const CVertex& p,
                 double offsets[2]) {
  int k = 0;
  for (int a = 0; a < 3; ++a)
    if (a != face / 2) offsets[k++] = std::clamp((p[a] - lo[a]) / edge, 0.0, 1.0) * (size - 1);
}

bool tilePlace(CPaintNode& root, TileManager& tiles, const CVertex& point, const CVertex& n,
               TilePlace& place) {
  // Points just outside the cube (a face on its side, rounded) are read on its side.
  const CVertex p = clampToCube(point);
  const LeafRef found = root.findLeaf(p);
  if (found.node == nullptr) return false;
  const LeafRef leaf = found.node->leafRef(found.ijk[0], found.ijk[1], found.ijk[2]);
  const LeafRef master = leaf.node->master(leaf.ijk[0], leaf.ijk[1], leaf.ijk[2]);
  place.tile = &tiles.tileNfo(master);
  place.face = lookupFace(uint8_t(place.tile->leaf.fid), n);
  const CBox cell = leaf.node->childBox(leaf.ijk[0], leaf.ijk[1], leaf.ijk[2]);
  const CVertex m = cell.corner(0, 0, 0);
  tileOffsets(place.tile->size, m, cell.corner(1, 1, 1).x() - m.x(), place.face, p, place.offsets);
  return true;
}

bool paintTexel(CPaintNode& root, TileManager& tiles, const CVertex& p, const CVertex& n, int& x,
                int& y) {
  TilePlace place;
  if (!tilePlace(root, tiles, p, n, place)) return false;
  const TileInfo& t = *place.tile;
  // The faces' tiles lie side by side in x: t.x 100, size 9, face 2 and offset 4 give 122.
  x = t.x + place.face * t.size + int(std::lround(place.offsets[0]));
  y = t.y + int(std::lround(place.offsets[1]));
  return true;
}
