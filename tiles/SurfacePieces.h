#pragma once
// The surface cut along the seams of the paint map: every triangle into convex pieces,
// each inside one leaf cell (or outside every leaf) and, within the cell, on the one
// tile face that the main fragment program reads for all of its points, with the tile
// map coordinates the program reads at each corner. Inside a piece those coordinates
// are an affine function of the point, so a plain texture mapping of the paint map
// shows what the window shows. CPU only.

#include <vector>

#include "octree/CPaintNode.h"
#include "tiles/TileManager.h"

// One corner of a piece: its point (unit-cube coordinates) and normal, linear over the
// triangle, and its tile map coordinates (column, row; the program samples at these
// plus one half, over the map's size). A piece outside every leaf has no coordinates.
struct PieceCorner {
  double point[3];
  double normal[3];
  double texel[2];
};

struct SurfacePiece {
  std::vector<PieceCorner> corners;  // a convex polygon, the triangle's winding
  bool onTile = false;               // false: outside every leaf (drawn grey)
  // On a tile: the leaf cell (minimum corner and edge) and the face read.
  double cellLo[3] = {0, 0, 0};
  double cellEdge = 0;
  int face = -1;
};

// The pieces of the triangle of corners `points` (unit-cube coordinates) and corner
// normals `normals` (as drawn), appended to `out`: the triangle is split at the mid
// planes of every octree node of `root` down to the leaves, and in a leaf where the
// normal changes which face the lookup picks (smooth normals), along the lines where
// the two faces' scores are equal. Together the pieces cover the whole triangle; a part
// outside the unit cube goes with the slot beside it, whose cell the program reads
// there (it clamps points into the cube). `tiles` holds the records of the masters of `root` (a
// master without one is the Fatal of TileManager::tileNfo).
void cutTriangle(CPaintNode& root, TileManager& tiles, const double points[3][3],
                 const double normals[3][3], std::vector<SurfacePiece>& out);

// The area of a piece (of its corners' polygon).
double pieceArea(const SurfacePiece& piece);
