#pragma once
// The leaf passes of the build on a subdivided octree: split partly covered boundary
// leaves, bring same-direction leaves in front of each other to one depth, link
// single-direction leaves to the one in front. Messages and progress dots go to
// standard error.

#include <vector>

#include "octree/CPaintNode.h"
#include "octree/LeafRef.h"

// What the passes of one build did: the splits of each round of the boundary pass and
// of the balancing pass, and the leaves the merge linked.
struct LeafPassReport {
  std::vector<int> boundarySplits, balanceSplits;
  int links = 0;
};

class LeafPasses {
 public:
  // Passes over the tree of `root` (not owned; outlives this object), whose leaves keep
  // the coverage of their samples. Leaves below depth maxDepth - 1 whose coverage is
  // under minCoverage are split by the boundary pass. The looks at every leaf that
  // change nothing are shared out over `threads` threads (0: one per core); the
  // passes' results do not depend on their number.
  LeafPasses(CPaintNode* root, int maxDepth, float minCoverage, unsigned threads = 1);

  // The passes, in build order. Broken invariants are hard assertions. The splitting
  // passes return the splits of each of their rounds (the last one splits nothing),
  // the merge the number of leaves it linked to the leaf in front.
  std::vector<int> splitBoundary();
  std::vector<int> balance();
  int merge();
  // The boundary leaves (marked on the way), appended to `out`.
  void boundaryLeaves(std::vector<LeafRef>& out);
  // Appends every leaf without a link (a master), in collectLeaves order.
  void collectMasters(std::vector<LeafRef>& out) const;

 private:
  // Coverage of leaf L from the samples of its cell, as its record keeps it.
  double leafCoverage(const LeafRef& L) const;
  // The leaves touching L's cell, without L; each asserted to be a leaf.
  std::vector<LeafRef> neighbours(const LeafRef& L) const;
  // Splits L and appends the new node's leaves, slot index order.
  void split(const LeafRef& L, std::vector<LeafRef>& out);
  // Whether the balancing would split L or a leaf next to it in the tree as it stands.
  bool unbalanced(const LeafRef& L) const;
  // f(i) for every leaf i of `leaves`, side by side on the threads; f only reads the
  // tree. The results in order.
  template <class F>
  std::vector<char> forEachLeaf(const std::vector<LeafRef>& leaves, F&& f) const;

  CPaintNode* m_Root;
  int m_MaxDepth;
  float m_MinCoverage;
  unsigned m_Threads;
};
