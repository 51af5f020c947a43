#pragma once
// Whole CPaintTree builds for the GL tests of the tile code: test surfaces (sheets or
// triangles), the build with its console output, and CPU references of the lookup.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "octree/CPolygon.h"
#include "octree/PolygonalMesh.h"
#include "painttree/CPaintTree.h"
#include "tests/tiles/Sheets.h"
#include "tiles/TileManager.h"

namespace tilestest {

// The GL context, the extension loader and the Cg programs of the project; once.
void ensureGpu();

// A built tree with the surface it was sampled from and the console output.
struct Built {
  std::unique_ptr<IntersectionCube::Intersectable> surface;
  std::unique_ptr<IntersectionCube> cube;
  std::unique_ptr<CPaintTree> tree;
  std::string err, out;
};
// Samples `surface` at `maxres` (0: 4 * 2^maxDepth) and constructs the tree on it. A
// maxres below 2^maxDepth gives every tile 2 x 2 texels, so finer cells have denser tiles.
std::unique_ptr<Built> build(std::unique_ptr<IntersectionCube::Intersectable> surface, int maxDepth,
                             const std::string& cellsFile = "", uint32_t maxres = 0);
std::unique_ptr<Built> buildSheets(std::vector<Sheet> sheets, int maxDepth,
                                   const std::string& cellsFile = "");
std::unique_ptr<Built> buildMesh(const std::vector<CPolygon>& polygons, int maxDepth,
                                 uint32_t maxres = 0);

// The six faces of [lo, hi]^3, two triangles each, outward normals.
std::vector<CPolygon> box(double lo, double hi);

// The texel of the tile map where the paint of surface point p with model normal n
// lives, as the fragment program finds it (paintTexel on the tree's root and tiles).
// False when no leaf holds p.
bool cpuLookup(CPaintTree& tree, const CVertex& p, const CVertex& n, int& x, int& y);

// The paint render target `i` read back.
Vantor::Memory::Array2D<Vantor::Math::Tuple4b> readPaint(CPaintTree& tree, int i);

}  // namespace tilestest
