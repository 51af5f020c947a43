/*
 * Reports on the selected leaf cell and re-encodes the paint tree on request, with the results and
 * failures printed to standard error. A selection is a node plus the child position i, j, k, and a
 * null node means that nothing is selected.
 */
#include "app/commands/SelectionCommands.h"

#include <cstdio>
#include <vector>

#include "octree/Coverage.h"
#include "octree/IntersectionCube.h"
#include "painttree/CPaintTree.h"
#include "tiles/TileManager.h"
#include "vantor/Errors/Errors.h"

namespace {

// Counts the set bits of the leaf's face mask: a mask of binary 1011 gives 3.
int faceCount(const Selection& s) { return __builtin_popcount(s.node->leafFid(s.i, s.j, s.k)); }

}  // namespace

void reportSelection(const Selection& s, const IntersectionCube& cube, CPaintTree* tree) {
  if (s.node == nullptr) return;
  CPaintNode& n = *s.node;

  std::vector<RayHit> samples;
  cube.collectSamples(n.childBox(s.i, s.j, s.k), samples);
  // The cell is a child of `n`, hence one level deeper than the node itself.
  const float cov = float(coverage(samples, cube.resolution(), n.depth() + 1));
  std::fprintf(stderr, "[Current selection] coverage = %g\n", cov);
  std::fprintf(stderr, "[Current selection] %d-face\n", faceCount(s));

  try {
    const LeafRef L = n.leafRef(s.i, s.j, s.k);
    std::fprintf(stderr, "leaf depth %d, ijk = %d,%d,%d, uvw = %d,%d,%d\n", L.depth, s.i, s.j, s.k,
                 L.cell(0), L.cell(1), L.cell(2));
    if (tree == nullptr) return;
    const TileInfo& T = tree->tileManager().tileNfo(L);
    std::fprintf(stderr, "[Current selection] tile res = %d, uv = %d,%d\n", T.size, T.x, T.y);
  } catch (...) {
    // The rest of the report is optional: a leaf without tile ends it here.
  }
}

void refineSelection(const Selection& s, CPaintTree& tree) {
  if (s.node == nullptr) return;
  std::fprintf(stderr, "[Refinement] refining selected %d-face\n", faceCount(s));
  try {
    tree.sendToGPU();
  } catch (const Vantor::Errors::Fatal& e) {
    std::fprintf(stderr, "%s\n[Refinement] *** cannot refine ***\n", e.message());
  }
}
