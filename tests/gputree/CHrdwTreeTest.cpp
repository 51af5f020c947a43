/*
 * Checks how CHrdwTree hands out boxes, encodes slots as texels, reports misuse and tracks edits,
 * all from the CPU side without drawing. The fixture builds a new tree for each test, and its root
 * already holds box (0, 0, 0), so the first child gets (1, 0, 0). The tests reach nodes through
 * root() and the pointers createChild returns. Error texts are compared whole, so rewording a
 * message in the tree means changing it here too.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/gputree/GpuTreeFixture.h"
#include "vantor/Errors/LibraryErrors.h"

using Index3 = CHrdwTree::Index3;
using Texel = CHrdwTree::Texel;

namespace {

// Box number n in pool order, with x running fastest: 4097 gives (1, 0, 1). The last coordinate is
// not wrapped, so 262144, the size of the pool, gives (0, 0, 64), one past the last box.
Index3 boxAt(int n) { return Index3{int16_t(n % 64), int16_t((n / 64) % 64), int16_t(n / 4096)}; }

std::string brindleMessage(const std::function<void()>& f) {
  try {
    f();
  } catch (const CBrindleException& e) {
    return e.message();
  }
  return "no error";
}

}  // namespace

TEST_F(GpuTree, BoxesComeFromThePoolInOrderThenFromTheFreeList) {
  CHrdwTree::hrdw_node* root = m_Tree->root();
  EXPECT_EQ(root->box(), (Index3{0, 0, 0}));
  // Allocate and release one child at a time: the pool counter runs on regardless.
  for (int n = 1; n <= 4096; ++n) {
    // The box released in the previous round is already on the free list here, yet the new child
    // must take the next pool box. Reuse starts only once the pool is used up.
    CHrdwTree::hrdw_node* c = root->createChild(0, 0, 0);
    const Index3 expected = boxAt(n);
    ASSERT_EQ(c->box(), expected) << n;
    root->deleteChild(0, 0, 0);
  }
  EXPECT_EQ(boxAt(1), (Index3{1, 0, 0}));
  EXPECT_EQ(boxAt(64), (Index3{0, 1, 0}));
  EXPECT_EQ(boxAt(4096), (Index3{0, 0, 1}));
  EXPECT_EQ(m_Tree->freeBoxes().size(), 4096u);
  EXPECT_EQ(m_Tree->freeBoxes().front(), (Index3{1, 0, 0}));
}

TEST_F(GpuTree, PoolExhaustionReusesFreedBoxesThenFails) {
  CHrdwTree::hrdw_node* root = m_Tree->root();
  // Use up the pool with live nodes: a full 8-ary tree, level by level.
  std::vector<CHrdwTree::hrdw_node*> level{root};
  // The root counts as a live node, so the count starts at 1.
  int live = 1;
  CHrdwTree::hrdw_node* freed = nullptr;
  // The inner loop tests the limit as well, because the pool runs out in the middle of a level:
  // the levels from 1 to 32768 nodes add up to 37449, which leaves 224695 boxes for the last one.
  while (live < 64 * 64 * 64) {
    std::vector<CHrdwTree::hrdw_node*> next;
    for (CHrdwTree::hrdw_node* n : level)
      for (int s = 0; s < 8 && live < 64 * 64 * 64; ++s, ++live)
        next.push_back(n->createChild(s & 1, (s >> 1) & 1, s >> 2));
    level.swap(next);
  }
  EXPECT_EQ(m_Tree->nextBox(), (Index3{0, 0, 64}));
  EXPECT_EQ(m_Tree->usedBytes(), m_Tree->allocatedBytes());
  // A freed box is now taken again.
  CHrdwTree::hrdw_node* last = level.back();
  CHrdwTree::hrdw_node* parent = last->parent();
  const Index3 box = last->box();
  // Finds the slot of the last node by comparing pointers; bit 0 of the slot number is i, bit 1 is
  // j and bit 2 is k, as in the loop that built the tree.
  int slot = 0;
  while (parent->child(slot & 1, (slot >> 1) & 1, slot >> 2) != last) ++slot;
  parent->deleteChild(slot & 1, (slot >> 1) & 1, slot >> 2);
  freed = parent->createChild(slot & 1, (slot >> 1) & 1, slot >> 2);
  EXPECT_EQ(freed->box(), box);
  // The freed box has been taken again, so pool and free list are both empty. The node used here
  // has no children, so the slot itself is free and only the allocation can fail.
  EXPECT_EQ(brindleMessage([&] { level.front()->createChild(0, 0, 0); }),
            "CHrdwTree::allocBox_aux - out of memory !");
}

TEST_F(GpuTree, TexelEncodingAndSlotMisuse) {
  CHrdwTree::hrdw_node* root = m_Tree->root();
  EXPECT_EQ(root->texel(1, 1, 1), Texel(255, 255, 255, 1));
  CHrdwTree::hrdw_node* c = root->createChild(1, 0, 1);
  EXPECT_EQ(c->position(), (Index3{1, 0, 1}));
  EXPECT_EQ(c->box(), (Index3{1, 0, 0}));
  // A node slot holds the child's box minus its position, byte by byte, with alpha 0: (1, 0, 0) -
  // (1, 0, 1) gives 0, 0, 255.
  EXPECT_EQ(root->texel(1, 0, 1), Texel(0, 0, 255, 0));
  // A grandchild far along: its pointer wraps modulo 256 per byte.
  CHrdwTree::hrdw_node* g = c->createChild(1, 1, 0);
  // A position is twice the parent's plus the slot: 2 * (1, 0, 1) + (1, 1, 0) = (3, 1, 2).
  EXPECT_EQ(g->position(), (Index3{3, 1, 2}));
  EXPECT_EQ(c->texel(1, 1, 0), Texel(2 - 3, 0 - 1, 0 - 2, 0));

  root->setLeafColor(0, 0, 0, 7, 8, 9, 3);
  // Alpha 3 is stored as 2 * 3 + 1 = 7, and getLeafColor gives back the 3. The low bit is 1 in the
  // leaf texels checked here and 0 in the node texels.
  EXPECT_EQ(root->texel(0, 0, 0), Texel(7, 8, 9, 7));
  EXPECT_EQ(root->getLeafColor(0, 0, 0), Texel(7, 8, 9, 3));

  testing::internal::CaptureStderr();
  EXPECT_EQ(brindleMessage([&] { root->setLeafColor(1, 0, 1, 1, 2, 3, 4); }),
            "CHrdwTree::hrdw_node::setLeafColor - 1,0,1 is not a leaf !");
  EXPECT_EQ(brindleMessage([&] { root->deleteLeaf(1, 0, 1); }),
            "CHrdwTree::hrdw_node::deleteLeaf - 1,0,1 is not a leaf !");
  EXPECT_EQ(brindleMessage([&] { root->deleteChild(0, 1, 0); }),
            "CHrdwTree::hrdw_node::deleteChild - 0,1,0 is not a node !");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[ERROR] CHrdwTree::hrdw_node::setLeafColor - 1,0,1 is not a leaf !\n"
            "[ERROR] CHrdwTree::hrdw_node::deleteLeaf - 1,0,1 is not a leaf !\n"
            "[ERROR] CHrdwTree::hrdw_node::deleteChild - 0,1,0 is not a node !\n");
}

TEST_F(GpuTree, DirtyFlagsAndStatistics) {
  CHrdwTree::hrdw_node* root = m_Tree->root();
  EXPECT_FALSE(root->dirty());
  CHrdwTree::hrdw_node* c = root->createChild(0, 1, 0);
  CHrdwTree::hrdw_node* g = c->createChild(1, 1, 1);
  m_Tree->commit();
  EXPECT_FALSE(root->dirty() || root->childDirty() || c->dirty() || g->dirty());
  g->setLeafColor(0, 0, 0, 1, 2, 3, 4);
  EXPECT_TRUE(g->dirty());
  // An edit makes only the node that owns the slot dirty; the nodes above it get childDirty
  // instead, up to the root.
  EXPECT_FALSE(c->dirty());
  EXPECT_TRUE(c->childDirty() && root->childDirty());
  m_Tree->commit();
  EXPECT_FALSE(g->dirty() || c->childDirty() || root->childDirty());

  EXPECT_EQ(m_Tree->depth(), 3);
  EXPECT_EQ(m_Tree->numNodes(), 3);
  // The expected 8 equals the slots of g alone, not the 3 * 8 - 2 = 22 slots that have no child.
  EXPECT_EQ(m_Tree->numLeaves(), 8);
  EXPECT_EQ(m_Tree->allocatedBytes(), 8 * 4 * 64 * 64 * 64);
  EXPECT_EQ(m_Tree->usedBytes(), 8 * 4 * 3);
  // Next box (3, 0, 0): powers of two 4, 1, 1.
  EXPECT_EQ(m_Tree->minimumBytes(), 8 * 4 * ((1 * 64 + 1) * 64 + 4));
}
