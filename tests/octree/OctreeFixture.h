#pragma once
// Shared helpers of the octree GL tests: sampled test surfaces, trees built by hand
// (a CPaintNode root on a CHrdwTree), subdivided and run through the leaf passes with
// their console output captured, the geometry predicates of the leaf passes, and
// checks of the invariants every finished tree must keep.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gputree/CHrdwTree.h"
#include "octree/CPaintNode.h"
#include "octree/CellAlignment.h"
#include "octree/IntersectionCube.h"
#include "octree/LeafPasses.h"
#include "octree/PolygonalMesh.h"

namespace octreetest {

// A GL context, the extension loader and the Cg programs with the project's cg
// folder; once per process.
void ensureGpu();

// A surface sampled at `maxres`; the mesh outlives the cube that points at it.
struct Sampled {
  std::unique_ptr<PolygonalMesh> mesh;
  std::unique_ptr<IntersectionCube> cube;
};
// Samples `polygons` (console output swallowed).
std::unique_ptr<Sampled> sample(const std::vector<CPolygon>& polygons, uint32_t maxres);

// A root built by hand: the GPU tree is declared first so it outlives the root, whose
// destructor releases GPU children.
struct HandTree {
  std::unique_ptr<CHrdwTree> gpu;
  std::unique_ptr<CPaintNode> root;
  int foldovers = 0;  // what the subdivision returned
};
// A root on a fresh CHrdwTree, not subdivided.
HandTree handRoot(IntersectionCube& cube, int maxDepth);
// The same, subdivided from the samples (spinner output swallowed).
HandTree subdivided(IntersectionCube& cube, int maxDepth, float minCoverage);

// A tree subdivided from the samples and run through the leaf passes, with the
// console output of the passes.
struct Built {
  std::unique_ptr<Sampled> sampled;
  HandTree hand;
  std::unique_ptr<LeafPasses> passes;
  LeafPassReport report;
  std::string err;
  CPaintNode* root() const { return hand.root.get(); }
};
// Subdivides and runs the passes in build order, with their figures.
Built build(const std::vector<CPolygon>& polygons, uint32_t maxres, int maxDepth,
            float minCoverage = 0.5f);

CBox cellBox(const LeafRef& L);
int nodeDepth(const LeafRef& L);
CPaintNode::LeafData& data(const LeafRef& L);
// The leaves touching L's cell, L left out.
std::vector<LeafRef> neighboursOf(CPaintNode* root, const LeafRef& L);
// The full reference of the leaf holding p; node null when none.
LeafRef leafAt(CPaintNode* root, double x, double y, double z);

// Every node and slot against its GPU node: child where child, a leaf texel (alpha
// odd, not the empty texel; exactly (0, 0, 0, 1) when `freshColours`) where leaf, the
// empty leaf (255, 255, 255, 1) where empty; depths and coordinates of the children.
void expectMirrors(CPaintNode* root, bool freshColours);
// Every leaf record holds the face set of the samples in its cell, and no leaf lies
// below the maximum depth; foldover flags only in nodes of depth max - 1.
void expectLeafRecords(CPaintNode* root, const IntersectionCube& cube);
// Links: single direction, strictly forward to a leaf of the same face set, mirrored
// once in its referencedBy; every chain ends at master() without returning.
void expectLinks(CPaintNode* root);
// No same-direction leaf in front of another at a different depth.
void expectBalanced(CPaintNode* root);
// Linked exactly when every leaf in front has the same face set and there is one.
void expectMerged(CPaintNode* root);

// `text` as a regular expression matching itself (for death tests).
std::string literal(const std::string& text);

}  // namespace octreetest
