#include "app/view/CellEdges.h"

#include <GL/gl.h>

#include "octree/CBox.h"

std::vector<float> cellEdgeVertices(CPaintNode& root) {
  // The twelve edges of a box as corner pairs (a, b, c) of CBox::corner, in the order
  // CBox::draw gives them: the same lines in the same order blend to the same picture.
  static constexpr int kPairs[12][2][3] = {
      {{0, 0, 0}, {0, 0, 1}}, {{0, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0, 0}},
      {{0, 0, 1}, {0, 1, 1}}, {{0, 0, 1}, {1, 0, 1}}, {{0, 1, 0}, {0, 1, 1}},
      {{0, 1, 0}, {1, 1, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{1, 0, 0}, {1, 0, 1}},
      {{1, 1, 1}, {1, 0, 1}}, {{1, 1, 1}, {1, 1, 0}}, {{1, 1, 1}, {0, 1, 1}}};
  std::vector<LeafRef> leaves;
  root.collectLeaves(leaves);
  std::vector<float> vertices;
  vertices.reserve(leaves.size() * 72);
  for (const LeafRef& L : leaves) {
    const CBox box = L.node->childBox(L.ijk[0], L.ijk[1], L.ijk[2]);
    for (const auto& pair : kPairs) {
      for (const auto& c : pair) {
        const CVertex v = box.corner(c[0], c[1], c[2]);
        for (int a = 0; a < 3; ++a) vertices.push_back(float(v[a]));
      }
    }
  }
  return vertices;
}

void drawInCellState(const std::function<void()>& draw) {
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glLineWidth(1.0f);
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_FOG);
  glFogf(GL_FOG_START, 1.1f);
  glFogf(GL_FOG_END, 10.5f);
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glColor4d(1, 1, 1, 1);
  glColor3f(0.5019608f, 0.5019608f, 0.5019608f);
  draw();
  glDisable(GL_FOG);
  glDisable(GL_BLEND);
}
