/*
 * Turns small test surfaces into complete paint trees and gives tests CPU access to the results.
 * The sheet and mesh builders only wrap their input as an intersectable surface; the shared build
 * then samples it into a cube, constructs the tree from that cube and keeps the console text.
 * Surface, cube and tree are linked by raw pointers, so they are returned together in one object
 * that owns all three.
 */
#include "tests/tiles/TilesFixture.h"

#include "gputree/CgPrograms.h"
#include "tests/support/CgPrograms.h"
#include "tiles/PaintLookup.h"

namespace tilestest {

void ensureGpu() { testsupport::ensureCgPrograms(); }

std::unique_ptr<Built> build(std::unique_ptr<IntersectionCube::Intersectable> surface, int maxDepth,
                             const std::string& cellsFile, uint32_t maxres) {
  // Runs before the captures start, so that anything it prints stays out of the text the tests
  // compare.
  ensureGpu();
  auto b = std::make_unique<Built>();
  b->surface = std::move(surface);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // Four samples per finest cell edge: a maxDepth of 3 gives 32.
  if (maxres == 0) maxres = uint32_t(4 << maxDepth);
  b->cube = std::make_unique<IntersectionCube>(b->surface.get(), maxres);
  b->cube->computeIntersections();
  OctreeSettings settings;
  settings.maxDepth = maxDepth;
  settings.cellsFile = cellsFile;
  b->tree = std::make_unique<CPaintTree>(b->cube.get(), settings);
  // Printed while the capture is still on, so the report becomes part of the kept text.
  b->tree->printMemoryReport();
  b->err = testing::internal::GetCapturedStderr();
  b->out = testing::internal::GetCapturedStdout();
  return b;
}

std::unique_ptr<Built> buildSheets(std::vector<Sheet> sheets, int maxDepth,
                                   const std::string& cellsFile) {
  return build(std::make_unique<Sheets>(std::move(sheets)), maxDepth, cellsFile);
}

std::unique_ptr<Built> buildMesh(const std::vector<CPolygon>& polygons, int maxDepth,
                                 uint32_t maxres) {
  return build(std::make_unique<PolygonalMesh>(polygons), maxDepth, "", maxres);
}

std::vector<CPolygon> box(double lo, double hi) {
  std::vector<CPolygon> out;
  for (int axis = 0; axis < 3; ++axis) {
    for (int side = 0; side < 2; ++side) {
      const double c = side == 0 ? lo : hi;
      const double s = side == 0 ? -1.0 : 1.0;
      // Taking the axes in cyclic order makes u cross v point along +axis, so the corners in `q`
      // run counter-clockwise seen from the + side. The low side therefore needs the reversed
      // order.
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      auto corner = [&](double a, double b) {
        double p[3];
        p[axis] = c;
        p[u] = a;
        p[v] = b;
        return CVertex(p[0], p[1], p[2]);
      };
      double nn[3] = {0, 0, 0};
      nn[axis] = s;
      const CVertex n(nn[0], nn[1], nn[2]);
      const CVertex q[4] = {corner(lo, lo), corner(hi, lo), corner(hi, hi), corner(lo, hi)};
      // Counter-clockwise seen from outside.
      const int order[2][6] = {{0, 2, 1, 0, 3, 2}, {0, 1, 2, 0, 2, 3}};
      for (int t = 0; t < 2; ++t) {
        CPolygon tri;
        for (int i = 0; i < 3; ++i) tri.addVertex(q[order[side][3 * t + i]], n);
        out.push_back(tri);
      }
    }
  }
  return out;
}

bool cpuLookup(CPaintTree& tree, const CVertex& p, const CVertex& n, int& x, int& y) {
  return paintTexel(*tree.root(), tree.tileManager(), p, n, x, y);
}

// Reads the target asked for, shown or not; the shown one is 1 - currentRT().
Vantor::Memory::Array2D<Vantor::Math::Tuple4b> readPaint(CPaintTree& tree, int i) {
  Vantor::Memory::Array2D<Vantor::Math::Tuple4b> image;
  tree.paintRT(i)->readBack(image);
  return image;
}

}  // namespace tilestest
