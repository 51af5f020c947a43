#pragma once
// What a view asks of the main fragment program beside the octree's encoding:
// minified tiles averaged within the tile, the tiles of two faces blended where the
// chosen face changes, the brush's outline on the surface, and the wireframe (drawn
// with the mesh's corners apart, Mesh::drawCorners). Everything off is the
// lookup of every other drawing (the tree view, the exports, the tests of the lookup).
#include "gputree/CHrdwTree.h"

struct SurfaceLook {
  bool filterMinified = false;
  bool blendFaces = false;
  // The outline of a brush of `radius` (and of the hardness radius, hardness x radius,
  // when below 1) centred at `centre` in unit-cube coordinates; the hardness also sizes
  // the normal view's inner brush sphere.
  bool cursor = false;
  double centre[3] = {0.0, 0.0, 0.0};
  double radius = 0.0, hardness = 1.0;
  bool wireframe = false;
};

// Sets the main program's parameters of `look` (FilterMinified, BlendFaces,
// CursorCentre, CursorRadii, Wireframe); they hold until set again.
void applySurfaceLook(const CHrdwTree& tree, const SurfaceLook& look);
