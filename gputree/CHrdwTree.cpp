/*
 * Keeps a CPU octree of 2 x 2 x 2 boxes and mirrors it into one 3D texture that Cg fragment
 * programs read. Edits to a node change only its own texel array and set dirty flags up to the
 * root; commit() then follows those flags down and uploads the changed boxes. Boxes come from a
 * pool shared by the whole tree, first by a running counter and later from the list of freed ones.
 * The texture must exist before the first commit and before loadPrograms(), which hands it to the
 * programs. Drawing goes between bind() and unbind(), with trackMatrices() copying the GL matrices
 * of that moment.
 */
#include "gputree/CHrdwTree.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "vantor/Errors/LibraryErrors.h"

namespace {

using Texel = CHrdwTree::Texel;
// The alpha of 1 is a stored alpha of 0 in the 2a + 1 form. Being odd, it keeps an empty leaf
// distinct from a pointer texel, whose alpha is 0.
const Texel kEmptyLeaf(255, 255, 255, 1);

// glGetError also clears the flag it returns, so a call at the start of a method keeps an earlier
// error from being reported as that method's own.
void printGlError(const char* message) {
  if (glGetError() != GL_NO_ERROR) std::fprintf(stderr, "%s\n", message);
}

// Smallest power of two not below n (1 for 0).
int64_t powerOfTwoAtLeast(int64_t n) {
  // Doubling from 1 gives 5 -> 8 and 8 -> 8; 0 never enters the loop and stays 1.
  int64_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

}  // namespace

// ---- CHrdwTree::hrdw_node ----

CHrdwTree::hrdw_node::hrdw_node(CHrdwTree* tree, int depth, Index3 position, Index3 box)
    : m_Tree(tree),
      m_iDepth(static_cast<uint8_t>(depth)),
      m_Position(position),
      m_Box(box),
      m_BoxOrigin{static_cast<int16_t>(box.x * kBoxRes), static_cast<int16_t>(box.y * kBoxRes),
                  static_cast<int16_t>(box.z * kBoxRes)} {
  // The flag m_Dirty starts out true, so these empty leaves overwrite whatever a reused box still
  // holds in the texture at the next commit.
  m_Texels.allocate(kBoxRes, kBoxRes, kBoxRes);
  m_Texels.fill(kEmptyLeaf);
}

CHrdwTree::hrdw_node::~hrdw_node() {
  // Going through deleteChild() returns the box of every descendant to the pool, since each
  // deleted child runs this same loop on its own children.
  for (int x = 0; x < kBoxRes; ++x)
    for (int y = 0; y < kBoxRes; ++y)
      for (int z = 0; z < kBoxRes; ++z)
        if (child(x, y, z) != nullptr) deleteChild(x, y, z);
}

// Each coordinate is checked by itself because slot() flattens them: (2, 0, 0) would give index 2,
// which is the slot of (0, 1, 0).
void CHrdwTree::hrdw_node::checkSlot(int x, int y, int z) const {
  VANTOR_ASSERT(x >= 0 && x < kBoxRes && y >= 0 && y < kBoxRes && z >= 0 && z < kBoxRes);
}

void CHrdwTree::hrdw_node::setLeafColor(int x, int y, int z, uint8_t r, uint8_t g, uint8_t b,
                                        uint8_t a) {
  checkSlot(x, y, z);
  if (child(x, y, z) != nullptr) {
    char error[CBrindleException::kMessageSize];
    throw CBrindleException(brindleError(
        error, "CHrdwTree::hrdw_node::setLeafColor - %d,%d,%d is not a leaf !", x, y, z));
  }
  // Only seven bits of alpha survive: 127 is stored as 255 and reads back as 127, while 128 wraps
  // to 1 and reads back as 0.
  m_Texels(x, y, z) = Texel(r, g, b, static_cast<uint8_t>(2 * a + 1));
  markDirty(x, y, z);
}

// The slot is not checked for a child: on a pointer texel this returns the pointer bytes as the
// colour, with alpha 0. An empty leaf gives alpha 0 as well.
Texel CHrdwTree::hrdw_node::getLeafColor(int x, int y, int z) const {
  checkSlot(x, y, z);
  const Texel t = m_Texels(x, y, z);
  return Texel(t[0], t[1], t[2], t[3] >> 1);
}

void CHrdwTree::hrdw_node::deleteLeaf(int x, int y, int z) {
  checkSlot(x, y, z);
  if (child(x, y, z) != nullptr) {
    char error[CBrindleException::kMessageSize];
    throw CBrindleException(brindleError(
        error, "CHrdwTree::hrdw_node::deleteLeaf - %d,%d,%d is not a leaf !", x, y, z));
  }
  m_Texels(x, y, z) = kEmptyLeaf;
  markDirty(x, y, z);
}

CHrdwTree::hrdw_node* CHrdwTree::hrdw_node::createChild(int x, int y, int z) {
  checkSlot(x, y, z);
  // Positions count cells of the child's level, so each level doubles them: slot x = 1 under a
  // parent at x = 3 lies at 7.
  const Index3 position = {static_cast<int16_t>(m_Position.x * kBoxRes + x),
                           static_cast<int16_t>(m_Position.y * kBoxRes + y),
                           static_cast<int16_t>(m_Position.z * kBoxRes + z)};
  // Allocation comes before any change to this node, so an exhausted pool throws and leaves the
  // slot as it was.
  hrdw_node* c = m_Tree->allocBox(m_iDepth + 1, position);
  m_Childs[slot(x, y, z)] = c;
  // The constructor does not set the parent. It has to be linked before c->markDirty() below,
  // which climbs through it.
  c->m_Parent = this;
  // Pointer texel: with the position taken modulo the pool size, bytes modulo 256.
  auto pointer = [](int16_t box, int16_t pos) {
    // Example: box 3 and position 70 give 3 - 6 = -3, stored as 253; then (70 + 253) mod 64 = 3
    // again. The wrap at 256 does no harm because 256 is a multiple of the pool size.
    return static_cast<uint8_t>(static_cast<uint32_t>(box - pos % kPoolSize) & 0xff);
  };
  m_Texels(x, y, z) = Texel(pointer(c->m_Box.x, position.x), pointer(c->m_Box.y, position.y),
                            pointer(c->m_Box.z, position.z), 0);
  markDirty(x, y, z);
  // The new box must reach the GPU even if none of its slots changes: its ancestors
  // learn that a descendant is dirty.
  c->markDirty(0, 0, 0);
  return c;
}

void CHrdwTree::hrdw_node::deleteChild(int x, int y, int z) {
  checkSlot(x, y, z);
  hrdw_node* c = child(x, y, z);
  if (c == nullptr) {
    char error[CBrindleException::kMessageSize];
    throw CBrindleException(brindleError(
        error, "CHrdwTree::hrdw_node::deleteChild - %d,%d,%d is not a node !", x, y, z));
  }
  // The box index is read from the child, so it is released before the delete.
  m_Tree->freeBox(c->m_Box);
  delete c;
  m_Childs[slot(x, y, z)] = nullptr;
  // Replacing the pointer is enough to cut the subtree off; the texels of the freed boxes stay in
  // the texture until their boxes are reused.
  m_Texels(x, y, z) = kEmptyLeaf;
  markDirty(x, y, z);
}

// The slot coordinates are unused because a box is uploaded whole. The ancestors get only
// m_ChildDirty: commit() needs it to find the way down, but their own texels have not changed.
void CHrdwTree::hrdw_node::markDirty(int, int, int) {
  m_Dirty = true;
  for (hrdw_node* a = m_Parent; a != nullptr; a = a->m_Parent) a->m_ChildDirty = true;
}

// Children go first, so a new box is in the texture before the pointer to it is. Subtrees without
// dirty flags are not descended into, and both flags are cleared for the next round.
void CHrdwTree::hrdw_node::commit() {
  printGlError("CHrdwTree::hrdw_node - GL Error (before)");
  if (m_ChildDirty) {
    for (int x = 0; x < kBoxRes; ++x)
      for (int y = 0; y < kBoxRes; ++y)
        for (int z = 0; z < kBoxRes; ++z)
          if (child(x, y, z) != nullptr) child(x, y, z)->commit();
    m_ChildDirty = false;
  }
  if (m_Dirty) {
    m_Tree->uploadBox(m_BoxOrigin, m_Texels);
    m_Dirty = false;
  }
  printGlError("CHrdwTree::hrdw_node - GL Error (after)");
}

int CHrdwTree::hrdw_node::subtreeDepth() const {
  int deepest = 0;
  for (hrdw_node* c : m_Childs)
    if (c != nullptr && c->subtreeDepth() > deepest) deepest = c->subtreeDepth();
  return 1 + deepest;
}

int CHrdwTree::hrdw_node::subtreeNodes() const {
  int n = 1;
  for (hrdw_node* c : m_Childs)
    if (c != nullptr) n += c->subtreeNodes();
  return n;
}

// Free slots of a node that has children are not counted: a root with one childless child gives 8,
// not 7 + 8.
int CHrdwTree::hrdw_node::subtreeLeaves() const {
  int n = 0;
  bool hasChildren = false;
  for (hrdw_node* c : m_Childs)
    if (c != nullptr) {
      hasChildren = true;
      n += c->subtreeLeaves();
    }
  return hasChildren ? n : kBoxRes * kBoxRes * kBoxRes;
}

// ---- CHrdwTree ----

CHrdwTree::CHrdwTree(int maxDepth, bool gpu) : m_MaxDepth(maxDepth) {
  if (gpu) allocRefTex();
  // The first box handed out is (0, 0, 0), so the root sits at the origin of the pool.
  m_Root = allocBox(0, Index3{0, 0, 0});
  if (!gpu) return;
  m_Root->commit();
  loadPrograms();
}

// Deleting the root in the body runs while m_FreeBoxes still exists; the node destructors push
// their boxes onto it.
CHrdwTree::~CHrdwTree() { delete m_Root; }

void CHrdwTree::allocRefTex() {
  printGlError("CHrdwTree::allocRefTex - GL Error (before)");
  Vantor::Memory::Array3D<Texel> zero;
  const int res = kPoolSize * kBoxRes;
  zero.allocate(res, res, res);
  zero.fill(Texel(0, 0, 0, 0));
  VANTOR_CALLER(m_RefTex = Vantor::Memory::Pointer<Vantor::GPUTex::Tex3DRGBA>(
                    new Vantor::GPUTex::Tex3DRGBA(zero)));
  glBindTexture(GL_TEXTURE_3D, m_RefTex->texture());
  // Texels hold pointers and coded alphas, which filtering between neighbours would turn into
  // meaningless values.
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  printGlError("CHrdwTree::allocRefTex - GL Error (after)");
}

CHrdwTree::hrdw_node* CHrdwTree::allocBox(int depth, Index3 position) {
  // After the last of the 64^3 = 262144 boxes the counter stands at (0, 0, 64) and stays there;
  // from then on only freed boxes are handed out.
  if (m_NextBox.z >= kPoolSize) return allocBox_aux(depth, position);
  const Index3 box = m_NextBox;
  // Step the pool counter: x fastest, then y, then z.
  if (m_NextBox.x < kPoolSize - 1) {
    ++m_NextBox.x;
  } else if (m_NextBox.y < kPoolSize - 1) {
    m_NextBox.x = 0;
    ++m_NextBox.y;
  } else {
    m_NextBox.x = 0;
    m_NextBox.y = 0;
    ++m_NextBox.z;
  }
  return new hrdw_node(this, depth, position, box);
}

CHrdwTree::hrdw_node* CHrdwTree::allocBox_aux(int depth, Index3 position) {
  if (m_FreeBoxes.empty()) {
    char error[CBrindleException::kMessageSize];
    throw CBrindleException(brindleError(error, "CHrdwTree::allocBox_aux - out of memory !"));
  }
  // The box freed longest ago is reused first.
  const Index3 box = m_FreeBoxes.front();
  m_FreeBoxes.pop_front();
  return new hrdw_node(this, depth, position, box);
}

void CHrdwTree::uploadBox(Index3 origin, const Vantor::Memory::Array3D<Texel>& texels) {
  // A tree built without the GPU has no texture, so its commits only clear the flags.
  if (!m_RefTex.isNull()) m_RefTex->send(origin.x, origin.y, origin.z, texels);
}

int64_t CHrdwTree::allocatedBytes() const {
  return int64_t(kBoxRes * kBoxRes * kBoxRes) * 4 * kPoolSize * kPoolSize * kPoolSize;
}

// Reads the counter as a number in base 64: (5, 2, 0) means 2 * 64 + 5 = 133 boxes, or 4256 bytes.
// Freed boxes still count, as the counter never steps back.
int64_t CHrdwTree::usedBytes() const {
  const int64_t boxes = (int64_t(m_NextBox.z) * kPoolSize + m_NextBox.y) * kPoolSize + m_NextBox.x;
  return int64_t(kBoxRes * kBoxRes * kBoxRes) * 4 * boxes;
}

// Each counter coordinate is rounded up by itself and 0 counts as 1: (5, 2, 0) becomes (8, 2, 1),
// which gives (64 + 2) * 64 + 8 = 4232 boxes.
int64_t CHrdwTree::minimumBytes() const {
  const int64_t boxes =
      (powerOfTwoAtLeast(m_NextBox.z) * kPoolSize + powerOfTwoAtLeast(m_NextBox.y)) * kPoolSize +
      powerOfTwoAtLeast(m_NextBox.x);
  return int64_t(kBoxRes * kBoxRes * kBoxRes) * 4 * boxes;
}

void CHrdwTree::loadPrograms() {
  printGlError("CHrdwTree::CHrdwTree - GL Error (0)");
  // Compile arguments of the fragment programs: the maximum depth, and unrolling on FP40.
  char depthArg[32];
  std::snprintf(depthArg, sizeof depthArg, "-DHRDWTREE_MAX_DEPTH=%d", m_MaxDepth);
  // The list ends at the first null, so the fifth entry stays null even when the FP40 arguments
  // fill the other four.
  const char* args[5] = {depthArg, nullptr, nullptr, nullptr, nullptr};
  const bool fp40 = cgFragmentProfile() == CG_PROFILE_FP40;
  if (fp40) {
    args[1] = "-DNV40";
    args[2] = "-unroll";
    args[3] = "all";
  }

  // All three compile before any replaces its predecessor: a failure keeps the
  // programs in use, and what a reload replaces is destroyed.
  CGprogram vertex = nullptr, main = nullptr, colorTree = nullptr;
  try {
    vertex = cg_loadVertexProgram();
    if (fp40) std::fprintf(stderr, "[Cg] CHrwdTree: compiling with \"-DNV40 -unroll %s\"\n", "all");
    main = cg_loadFragmentProgram(kMainFragmentSource, args);
    colorTree = cg_loadFragmentProgram(kColorTreeSource, args);
  } catch (...) {
    // Programs not yet compiled are still null here, so just the finished ones are destroyed
    // before the exception passes on.
    for (CGprogram p : {vertex, main, colorTree})
      if (p != nullptr) cgDestroyProgram(p);
    throw;
  }
  for (CGprogram p : {m_VertexProgram, m_MainProgram, m_ColorTreeProgram})
    if (p != nullptr) cgDestroyProgram(p);
  m_VertexProgram = vertex;
  m_MainProgram = main;
  std::vector<std::string> looksArgs;
  for (const char* const* a = args; *a != nullptr; ++a) looksArgs.emplace_back(*a);
  m_Looks.reset(m_MainProgram, kMainFragmentSource, looksArgs);
  // The handle bound so far may be the main program just destroyed, so unbind() must not find it
  // here.
  m_BoundMain = m_MainProgram;
  m_ColorTreeProgram = colorTree;

  // Parameter handles belong to their program, so every reload has to look them up again.
  m_ViewProj = cgGetNamedParameter(m_VertexProgram, "ViewProj");
  m_View = cgGetNamedParameter(m_VertexProgram, "View");
  m_ITView = cgGetNamedParameter(m_VertexProgram, "ITView");
  printGlError("CHrdwTree::CHrdwTree - GL Error (1)");

  const float cell = 1.0f / kPoolSize;
  m_RefTexParam = cgGetNamedParameter(m_MainProgram, "RefTex");
  m_RefTexCellSize = cgGetNamedParameter(m_MainProgram, "reftex_cell_size");
  m_BoxResParam = cgGetNamedParameter(m_MainProgram, "boxres");
  m_Transform = cgGetNamedParameter(m_MainProgram, "transform");
  m_LevelCellSize = cgGetNamedParameter(m_MainProgram, "level_cell_size");
  cgGLSetTextureParameter(m_RefTexParam, m_RefTex->texture());
  cgGLSetParameter3f(m_RefTexCellSize, cell, cell, cell);
  cgGLSetParameter1f(m_BoxResParam, float(kBoxRes));
  // The handle is null when the main program has no parameter of this name.
  if (m_LevelCellSize != nullptr) {
    // Cells of the deepest level: 1 / boxres^maxDepth, in single precision.
    const float v = m_MaxDepth < 2 ? float(kBoxRes) : std::pow(float(kBoxRes), float(m_MaxDepth));
    // With a maximum depth of 6 this is 1 / 2^6 = 1/64; depths below 2 give 1/2.
    cgGLSetParameter3f(m_LevelCellSize, 1.0f / v, 1.0f / v, 1.0f / v);
  }
  printGlError("CHrdwTree::CHrdwTree - GL Error (2)");

  m_ColorRefTex = cgGetNamedParameter(m_ColorTreeProgram, "RefTex");
  cgGLSetTextureParameter(m_ColorRefTex, m_RefTex->texture());
  cgGLSetParameter3f(cgGetNamedParameter(m_ColorTreeProgram, "reftex_cell_size"), cell, cell, cell);
  cgGLSetParameter1f(cgGetNamedParameter(m_ColorTreeProgram, "boxres"), float(kBoxRes));
  printGlError("CHrdwTree::CHrdwTree - GL Error (3)");
}

void CHrdwTree::bind() {
  cgGLEnableProfile(cgVertexProfile());
  cgGLBindProgram(m_VertexProgram);
  cgGLEnableProfile(cgFragmentProfile());
  // The choice is made anew at every bind and remembered, so that unbind() disables the texture on
  // the same program.
  m_BoundMain = m_Looks.programFor();
  cgGLBindProgram(m_BoundMain);
  // Looked up by name because m_RefTexParam is the handle of m_MainProgram, and the bound variant
  // may be another program.
  cgGLEnableTextureParameter(cgGetNamedParameter(m_BoundMain, "RefTex"));
}

void CHrdwTree::unbind() {
  cgGLDisableTextureParameter(cgGetNamedParameter(m_BoundMain, "RefTex"));
  cgGLDisableProfile(cgVertexProfile());
  cgGLDisableProfile(cgFragmentProfile());
}

// The vertex profile is left as the caller has it.
void CHrdwTree::bindColorTree() {
  cgGLEnableProfile(cgFragmentProfile());
  cgGLBindProgram(m_ColorTreeProgram);
  cgGLEnableTextureParameter(m_ColorRefTex);
}

void CHrdwTree::unbindColorTree() {
  cgGLDisableTextureParameter(m_ColorRefTex);
  cgGLDisableProfile(cgFragmentProfile());
}

// The matrices are copied at the time of the call, so a later change of the GL matrices needs
// another call.
void CHrdwTree::trackMatrices() {
  cgGLSetStateMatrixParameter(m_ViewProj, CG_GL_MODELVIEW_PROJECTION_MATRIX, CG_GL_MATRIX_IDENTITY);
  cgGLSetStateMatrixParameter(m_View, CG_GL_MODELVIEW_MATRIX, CG_GL_MATRIX_IDENTITY);
  // The inverse transpose keeps normals perpendicular to the surface under non-uniform scaling.
  cgGLSetStateMatrixParameter(m_ITView, CG_GL_MODELVIEW_MATRIX, CG_GL_MATRIX_INVERSE_TRANSPOSE);
  if (m_Transform != nullptr) {
    cgGLSetStateMatrixParameter(m_Transform, CG_GL_TEXTURE_MATRIX, CG_GL_MATRIX_IDENTITY);
  }
}
