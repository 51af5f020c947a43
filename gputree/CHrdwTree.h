#pragma once
// The GPU copy of the surface octree: every node is a 2 x 2 x 2 box of texels in one
// 128^3 RGBA8 reference texture (a pool of 64^3 boxes). A slot's texel holds either
// leaf data or a pointer to the child's box. CHrdwTree also owns the programs that
// draw the mesh through the octree and binds them.

#include <cstdint>
#include <list>

#include "gputree/CgPrograms.h"
#include "gputree/LookVariants.h"
#include "vantor/GPUTex/Tex3D.h"
#include "vantor/Math/Tuple.h"
#include "vantor/Memory/Array.h"
#include "vantor/Memory/Pointer.h"
#include "vantor/Memory/SmallObject.h"

class CHrdwTree {
 public:
  using Texel = Vantor::Math::Tuple<uint8_t, 4>;

  static constexpr int kBoxRes = 2;
  static constexpr int kPoolSize = 64;  // boxes per axis

  // A box index or a position: three 16-bit integers.
  struct Index3 {
    int16_t x, y, z;
    bool operator==(const Index3& o) const { return x == o.x && y == o.y && z == o.z; }
  };

  // One node of the GPU octree. Slot (i, j, k) is texel (i, j, k) of its box:
  //   leaf:    alpha odd, (r, g, b, 2a + 1)
  //   pointer: alpha 0, rgb = child box - (child position mod 64), each mod 256,
  //            so (position + pointer) mod 64 is the child's box.
  class hrdw_node : public Vantor::Memory::SmallObject {
   public:
    // A node of `tree` at `depth` and `position`, in pool box `box`; every slot an
    // empty leaf (255, 255, 255, 1); dirty.
    hrdw_node(CHrdwTree* tree, int depth, Index3 position, Index3 box);
    hrdw_node(const hrdw_node&) = delete;
    hrdw_node& operator=(const hrdw_node&) = delete;
    // Releases the children (x outer, z inner), each box going to the free list.
    virtual ~hrdw_node();

    // Stores leaf colour (r, g, b, a) as (r, g, b, 2a + 1). Throws CBrindleException
    // when the slot holds a child.
    void setLeafColor(int x, int y, int z, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    // The leaf texel as (r, g, b, alpha >> 1).
    Texel getLeafColor(int x, int y, int z) const;
    // Makes the slot an empty leaf. Throws CBrindleException when it holds a child.
    void deleteLeaf(int x, int y, int z);
    // The tree of the node.
    CHrdwTree* tree() const { return m_Tree; }
    // A new child in the slot (not checked: a child already there is lost); returns it,
    // owned by this node. Throws CBrindleException when the box pool is exhausted.
    hrdw_node* createChild(int x, int y, int z);
    // Destroys the slot's child and its subtree; the slot becomes an empty leaf.
    // Throws CBrindleException when the slot holds no child.
    void deleteChild(int x, int y, int z);
    // Uploads the dirty boxes of this subtree into the reference texture.
    void commit();

    hrdw_node* child(int x, int y, int z) const { return m_Childs[slot(x, y, z)]; }
    hrdw_node* parent() const { return m_Parent; }
    int depth() const { return m_iDepth; }
    Index3 position() const { return m_Position; }
    Index3 box() const { return m_Box; }
    // The texel of slot (x, y, z) as stored.
    Texel texel(int x, int y, int z) const { return m_Texels(x, y, z); }
    bool dirty() const { return m_Dirty; }
    bool childDirty() const { return m_ChildDirty; }

    // Statistics: 1 + the deepest child's depth; nodes in the subtree; leaf slots of
    // the childless nodes.
    int subtreeDepth() const;
    int subtreeNodes() const;
    int subtreeLeaves() const;

   private:
    static int slot(int x, int y, int z) { return x + kBoxRes * (y + kBoxRes * z); }
    void markDirty(int x, int y, int z);
    void checkSlot(int x, int y, int z) const;

    CHrdwTree* m_Tree;
    hrdw_node* m_Parent = nullptr;
    uint8_t m_iDepth;
    Index3 m_Position;
    Index3 m_Box;
    Index3 m_BoxOrigin;
    Vantor::Memory::Array3D<Texel> m_Texels;
    hrdw_node* m_Childs[kBoxRes * kBoxRes * kBoxRes] = {};
    bool m_Dirty = true;
    bool m_ChildDirty = false;
  };

  // The reference texture, the root (committed) and the programs, for an octree of
  // at most `maxDepth` levels. Needs a GL context, the extension loader and
  // initCgPrograms. Throws the program loaders' CBrindleException. Without `gpu`, the
  // boxes only: no texture, no program, commits upload nothing, and no GL is needed
  // (an octree built on the CPU alone, which nothing binds or draws).
  explicit CHrdwTree(int maxDepth, bool gpu = true);
  CHrdwTree(const CHrdwTree&) = delete;
  CHrdwTree& operator=(const CHrdwTree&) = delete;
  virtual ~CHrdwTree();

  // The vertex program and the main fragment program, with the reference texture: the
  // main program's variant without the parts of the look its parameters leave off.
  virtual void bind();
  virtual void unbind();
  // The same for the colour-tree fragment program (fragment profile only).
  virtual void bindColorTree();
  virtual void unbindColorTree();

  // (Re)compiles the three programs and sets their constant parameters. When one does
  // not compile, the programs in use stay and the loader's exception passes; a reload
  // destroys the programs it replaces.
  void loadPrograms();
  // Sets the tracked matrices of the programs from the current GL matrices.
  void trackMatrices();

  hrdw_node* root() const { return m_Root; }
  // Uploads every box changed since the last commit.
  void commit() { m_Root->commit(); }

  CGprogram mainProgram() const { return m_MainProgram; }
  GLuint referenceTexture() const { return m_RefTex->texture(); }
  int maxDepth() const { return m_MaxDepth; }
  // The next box the pool hands out while it has unused boxes.
  Index3 nextBox() const { return m_NextBox; }
  const std::list<Index3>& freeBoxes() const { return m_FreeBoxes; }

  // Memory report figures.
  int depth() const { return m_Root->subtreeDepth(); }
  int numNodes() const { return m_Root->subtreeNodes(); }
  int numLeaves() const { return m_Root->subtreeLeaves(); }
  int64_t allocatedBytes() const;
  int64_t usedBytes() const;
  int64_t minimumBytes() const;

 private:
  friend class hrdw_node;

  void allocRefTex();
  hrdw_node* allocBox(int depth, Index3 position);
  hrdw_node* allocBox_aux(int depth, Index3 position);
  void freeBox(Index3 box) { m_FreeBoxes.push_back(box); }
  void uploadBox(Index3 origin, const Vantor::Memory::Array3D<Texel>& texels);

  int m_MaxDepth;
  Vantor::Memory::Pointer<Vantor::GPUTex::Tex3DRGBA> m_RefTex;
  Index3 m_NextBox = {0, 0, 0};
  std::list<Index3> m_FreeBoxes;

  CGprogram m_VertexProgram = nullptr;
  CGparameter m_ViewProj = nullptr, m_View = nullptr, m_ITView = nullptr;
  CGprogram m_MainProgram = nullptr;
  LookVariants m_Looks;
  CGprogram m_BoundMain = nullptr;  // the variant bind() bound
  CGparameter m_BoxResParam = nullptr, m_RefTexCellSize = nullptr, m_RefTexParam = nullptr,
              m_Transform = nullptr, m_LevelCellSize = nullptr;
  CGprogram m_ColorTreeProgram = nullptr;
  CGparameter m_ColorRefTex = nullptr;

  hrdw_node* m_Root = nullptr;
};
