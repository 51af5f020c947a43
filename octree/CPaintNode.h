#pragma once
// Node of the surface octree: a 2 x 2 x 2 block of slots, each empty, holding a child
// node, or holding a leaf cell with its LeafData. Every change is mirrored on the
// node's GPU node (CHrdwTree::hrdw_node). Slots are enumerated with i outermost and
// k innermost; the slot index is LOC(i, j, k) = i + 2j + 4k.

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "gputree/CHrdwTree.h"
#include "octree/CBox.h"
#include "octree/IntersectionCube.h"
#include "octree/LeafLimit.h"
#include "octree/LeafRef.h"
#include "vantor/Memory/SmallObject.h"

class CPaintNode : public Vantor::Memory::SmallObject {
 public:
  // The per-leaf record; a new one has every field zero or empty.
  struct LeafData : public Vantor::Memory::SmallObject {
    virtual ~LeafData() = default;

    bool foldover = false;            // left with a foldover at the maximum depth
    LeafRef linked;                   // the leaf whose tile this one uses; node null: none
    uint8_t fid = 0;                  // face set of the leaf's samples
    float tileX = 0, tileY = 0;       // origin of the leaf's tile block in the tile map
    uint8_t u = 0, v = 0;             // the leaf's entry in the uv map
    std::list<LeafRef> referencedBy;  // leaves linked to this one, in link order
    bool boundary = false;            // marked by the boundary-leaf search
    // The coverage of the leaf's samples (Coverage.h), computed when the leaf is made;
    // the record goes with the leaf when it is split.
    double coverage = 0.0;
  };

  // Level statistics of countPerLevel.
  struct LevelCount {
    int leaves = 0;
    int nodes = 0;
  };

  // A node mirrored by `gpuNode` (owned by the GPU tree), coordinates (I, J, K) at
  // `depth`, sampled through `cube` (not owned); all slots empty.
  CPaintNode(CHrdwTree::hrdw_node* gpuNode, int I, int J, int K, int depth, IntersectionCube* cube,
             int maxDepth);
  CPaintNode(const CPaintNode&) = delete;
  CPaintNode& operator=(const CPaintNode&) = delete;
  // Deletes children (and their GPU nodes) and leaf records, slot by slot.
  virtual ~CPaintNode();

  bool isLeaf(int i, int j, int k) const { return m_Leaves[loc(i, j, k)]; }
  CPaintNode* child(int i, int j, int k) const { return m_Childs[loc(i, j, k)]; }
  // The leaf record; hard assertion when the slot has none.
  LeafData& leafData(int i, int j, int k) const;
  // The leaf's face set; hard assertions when the slot is not a leaf.
  uint8_t leafFid(int i, int j, int k) const;
  LeafRef leafRef(int i, int j, int k);
  int numFacesUsed(int i, int j, int k) const;

  CBox nodeBox() const;
  // The box of the cell of `depth` at integer coordinates `coords`, as nodeBox() of
  // such a node makes it.
  static CBox cellBox(const int coords[3], int depth);
  CBox childBox(int i, int j, int k) const { return nodeBox().childBox(i, j, k); }

  // Builds the subtree from the samples: a slot with samples becomes a leaf unless it
  // folds over or, facing several directions, covers less than `minCoverage`; then it
  // is refined (depth first) down to the maximum depth. The slots are planned first,
  // those of the first two levels side by side and the subtrees below them each on one
  // of `threads` threads (0: one per core); a plan whose nodes the octree texture's pool
  // cannot hold then fails with failTooManyNodes before any node is made. The nodes and
  // leaves are made one by one in the order of a walk on one thread, which stops with
  // the fatal error of failTooManyLeaves as soon as the leaves made are sure to need
  // more than `maxTiledLeaves` tiles of their own after the later passes (the tree is
  // then left part built). Returns the number of leaves made with their foldover flag
  // set.
  int subdivide(int I, int J, int K, float minCoverage, int maxTiledLeaves = kMaxTiledLeaves,
                unsigned threads = 0);

  // Turns leaf (i, j, k) into a child node whose slots with samples are leaves (no
  // further test). Hard assertions: the slot is an unlinked leaf, below depth max - 1.
  CPaintNode* splitLeaf(int i, int j, int k);

  // Appends every leaf of the subtree, depth first in slot order.
  void collectLeaves(std::vector<LeafRef>& out);
  // Appends every leaf whose cell overlaps `box` (touching counts).
  void collectLeavesInBox(const CBox& box, std::vector<LeafRef>& out);
  // The same for the cell at `depth` with integer coordinates `cell` (as
  // LeafRef::cell gives them): the leaves of collectLeavesInBox on that cell's box, in
  // its order, found by integer comparison of the dyadic cells.
  void collectLeavesTouching(int depth, const int32_t cell[3], std::vector<LeafRef>& out);
  // Appends every leaf whose cell, grown on every side by `growth` times its edge,
  // meets the closed ball of `radius` around `centre`, depth first in slot order. The
  // cells are those of their integer coordinates (the root cell is the unit cube).
  void collectLeavesNearBall(const double centre[3], double radius, double growth,
                             std::vector<LeafRef>& out);
  // The node at `level` whose box holds p, or with level < 0 the deepest node with a
  // slot holding p (first slot in slot order wins on shared faces); null when none.
  CPaintNode* findNode(const CVertex& p, int level);
  // The leaf holding p (first in slot order), or the null reference.
  LeafRef findLeaf(const CVertex& p);
  // Adds this subtree's leaves and nodes per depth into stats (grown as needed); call
  // on the root with d = 0.
  void countPerLevel(std::vector<LevelCount>& stats, int d);
  // The end of the link chain starting at leaf (i, j, k); hard assertion on a cycle.
  LeafRef master(int i, int j, int k);
  // Draws the wire box of every leaf in grey, line width 2.
  void draw();

  int depth() const { return m_iDepth; }
  int maxDepth() const { return m_iMaxDepth; }
  int coord(int axis) const { return m_Coords[axis]; }
  CHrdwTree::hrdw_node* hrdwNode() const { return m_HrdwNode; }
  IntersectionCube* cube() const { return m_Cube; }

  static int loc(int i, int j, int k) { return i + 2 * j + 4 * k; }

 private:
  struct LeafCount;
  // What the subdivision decides for the slots of one cell before any node is made: a
  // slot stays empty, becomes a leaf, or is refined by a plan of its own.
  struct CellPlan {
    enum Kind : uint8_t { kEmpty, kLeaf, kChild };
    struct Slot {
      Kind kind = kEmpty;
      uint8_t fid = 0;
      bool foldover = false;
      double cover = 0.0;
      std::unique_ptr<CellPlan> child;
    };
    Slot slots[8];
  };
  // A node to plan: its plan (null: none), its coordinates and depth.
  struct PlanTask {
    CellPlan* plan = nullptr;
    int coords[3] = {0, 0, 0};
    int depth = 0;
    // The node of refined slot (i, j, k), with the slot's own plan.
    PlanTask child(int i, int j, int k) const {
      return PlanTask{plan->slots[loc(i, j, k)].child.get(),
                      {2 * coords[0] + i, 2 * coords[1] + j, 2 * coords[2] + k},
                      depth + 1};
    }
  };
  // Plans slot (i, j, k) of the node of `depth` at `coords` from the samples of
  // `cube`, as the walk of the subdivision decides it; returns whether the slot is to
  // be refined (it then holds an empty plan of its own).
  static bool planSlot(const IntersectionCube& cube, int maxDepth, float minCoverage,
                       const int coords[3], int depth, int i, int j, int k, CellPlan::Slot& slot);
  // Plans every slot of the node of `task` and the nodes below them, depth first.
  static void planCell(const IntersectionCube& cube, int maxDepth, float minCoverage,
                       const PlanTask& task);
  // The nodes a plan makes: its refined slots, all the way down.
  static int64_t refinedSlots(const CellPlan& plan);
  // Makes the nodes and leaves of `plan` (freed on the way) in slot order, depth first.
  void buildFromPlan(CellPlan& plan, LeafCount& count);
  // A new child node at slot (i, j, k), mirrored by a new GPU child.
  CPaintNode* createChildNode(int i, int j, int k);
  // Makes slot (i, j, k) a leaf with face set `fid` and coverage `cover`.
  void makeLeaf(int i, int j, int k, uint8_t fid, bool foldover, double cover);

  int16_t m_Coords[3];
  CPaintNode* m_Childs[8] = {};
  bool m_Leaves[8] = {};
  LeafData* m_LeafData[8] = {};
  CHrdwTree::hrdw_node* m_HrdwNode;
  uint8_t m_iDepth;
  uint8_t m_iMaxDepth;
  IntersectionCube* m_Cube;
};

// Calls f(i, j, k) for the eight slots, i outermost and k innermost.
template <class F>
void forEachSlot(F&& f) {
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k) f(i, j, k);
}
