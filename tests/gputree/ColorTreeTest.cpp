/*
 * Draws one slice of a small tree with the colour tree program and compares each pixel with the
 * leaf colour found by walking the tree on the CPU. The order is fixed: create the nodes, paint
 * the leaves, commit, draw with the tree bound, then read the target back.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "tests/gputree/GpuTreeFixture.h"
#include "vantor/GPUTex/RenderTarget2D.h"

using Texel = CHrdwTree::Texel;

namespace {

// The leaf colour of point p, by descending the CPU copy of the tree.
Texel cpuLeafColor(const CHrdwTree& tree, const double p[3]) {
  CHrdwTree::hrdw_node* node = tree.root();
  for (int d = 0;; ++d) {
    int s[3];
    // Takes one binary digit of each coordinate per level, so p must lie in [0, 1). For 0.7 the
    // products 1.4, 2.8 and 5.6 give slots 1, 0 and 1.
    for (int a = 0; a < 3; ++a) s[a] = static_cast<int>(p[a] * (2 << d)) % 2;
    CHrdwTree::hrdw_node* c = node->child(s[0], s[1], s[2]);
    if (c == nullptr) return node->getLeafColor(s[0], s[1], s[2]);
    node = c;
  }
}

}  // namespace

TEST_F(GpuTree, ColourTreeProgramFindsTheLeavesTheCpuFinds) {
  // Three levels, refined towards one corner, every leaf a different colour.
  CHrdwTree::hrdw_node* root = m_Tree->root();
  int colour = 0;
  auto paint = [&colour](CHrdwTree::hrdw_node* n) {
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 2; ++k)
          if (n->child(i, j, k) == nullptr) {
            ++colour;
            // The casts keep the low byte, so colour 7 has red 259 - 256 = 3. As 37 is odd, red
            // does not repeat within 256 leaves.
            n->setLeafColor(i, j, k, uint8_t(37 * colour), uint8_t(91 * colour),
                            uint8_t(13 + 5 * colour), 0);
          }
  };
  CHrdwTree::hrdw_node* a = root->createChild(1, 0, 0);
  CHrdwTree::hrdw_node* b = a->createChild(0, 1, 0);
  CHrdwTree::hrdw_node* c = b->createChild(1, 1, 0);
  root->createChild(0, 1, 0);
  // The children must exist before painting, because paint colours the slots that have no child
  // when it runs.
  paint(c);
  paint(b);
  paint(a);
  paint(root->child(0, 1, 0));
  paint(root);
  m_Tree->commit();

  // Draw the slice z = 0.3 of the unit cube over a 64 x 64 target.
  const int n = 64;
  const double z = 0.3;
  Vantor::Memory::Pointer<Vantor::GPUTex::RenderTarget2D> rt =
      Vantor::GPUTex::createRenderTarget2D(n, n);
  rt->bind();
  glViewport(0, 0, n, n);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 1, 0, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  m_Tree->bindColorTree();
  glBegin(GL_QUADS);
  glTexCoord3d(0, 0, z);
  glVertex2d(0, 0);
  glTexCoord3d(1, 0, z);
  glVertex2d(1, 0);
  glTexCoord3d(1, 1, z);
  glVertex2d(1, 1);
  glTexCoord3d(0, 1, z);
  glVertex2d(0, 1);
  glEnd();
  m_Tree->unbindColorTree();
  rt->unbind();

  Vantor::Memory::Array2D<Texel> back;
  rt->readBack(back);
  int mismatches = 0;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // The quad maps texture coordinates 0 to 1 onto the 64 pixels, so a pixel samples the tree
      // at its centre: pixel 0 at 0.5 / 64.
      const double p[3] = {(x + 0.5) / n, (y + 0.5) / n, z};
      const Texel expected = cpuLeafColor(*m_Tree, p);
      const Texel got = back(x, y);
      if (got[0] != expected[0] || got[1] != expected[1] || got[2] != expected[2]) {
        // Names the first four wrong pixels only; the total is checked after the loop.
        if (++mismatches < 5) ADD_FAILURE() << "pixel " << x << "," << y;
      }
    }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(glGetError(), GL_NO_ERROR);
}
