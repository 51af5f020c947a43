/*
 * Builds the outline of the octree's leaf cells as quads and draws them with a pair of Cg
 * programs. The quads are made on the CPU from the leaves, with shared edges removed, and reach
 * the draw call in a vertex buffer. The programs load at the first draw, when a GL context must be
 * current, and a failed load turns drawing off for the life of the object.
 */
#include "app/view/CellEdges.h"

#include <GL/gl.h>

#include <array>
#include <cstdio>
#include <set>

#include "app/view/VertexBuffer.h"
#include "gputree/CgPrograms.h"
#include "octree/CBox.h"
#include "vantor/Errors/LibraryErrors.h"

namespace {

constexpr const char* kEdgeVertexSource = "quiltmap/vp_cell_edges.cg";
constexpr const char* kEdgeFragmentSource = "quiltmap/fp_cell_edges.cg";

using Ends = std::array<float, 6>;

// The two ends of an edge in one order whichever way round it was given.
Ends edgeKey(const CVertex& p, const CVertex& q) {
  // Compares the ends after rounding to float, the form in which they are stored. The smaller
  // order wins: (1,0,0) to (0,0,0) becomes (0,0,0) to (1,0,0), so both directions give one key.
  Ends a{float(p[0]), float(p[1]), float(p[2]), float(q[0]), float(q[1]), float(q[2])};
  const Ends b{a[3], a[4], a[5], a[0], a[1], a[2]};
  return b < a ? b : a;
}

// The quad of the edge between the first three and the last three of `ends`.
void appendQuad(const Ends& ends, std::vector<float>& out) {
  static constexpr float kCorners[4][2] = {{-1, 0}, {-1, 1}, {1, 1}, {1, 0}};
  for (const auto& c : kCorners) {
    // Every corner carries both ends, so a corner is 8 floats and an edge 32.
    out.insert(out.end(), ends.begin(), ends.end());
    out.push_back(c[0]);
    out.push_back(c[1]);
  }
}

}  // namespace

void appendEdgeQuad(const CVertex& a, const CVertex& b, std::vector<float>& out) {
  appendQuad(Ends{float(a[0]), float(a[1]), float(a[2]), float(b[0]), float(b[1]), float(b[2])},
             out);
}

std::vector<float> cellEdgeQuads(CPaintNode& root) {
  // The twelve edges of a box as corner pairs (a, b, c) of CBox::corner.
  static constexpr int kPairs[12][2][3] = {
      {{0, 0, 0}, {0, 0, 1}}, {{0, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0, 0}},
      {{0, 0, 1}, {0, 1, 1}}, {{0, 0, 1}, {1, 0, 1}}, {{0, 1, 0}, {0, 1, 1}},
      {{0, 1, 0}, {1, 1, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{1, 0, 0}, {1, 0, 1}},
      {{1, 1, 1}, {1, 0, 1}}, {{1, 1, 1}, {1, 1, 0}}, {{1, 1, 1}, {0, 1, 1}}};
  std::vector<LeafRef> leaves;
  root.collectLeaves(leaves);
  std::set<Ends> seen;
  std::vector<float> floats;
  for (const LeafRef& L : leaves) {
    const CBox box = L.node->childBox(L.ijk[0], L.ijk[1], L.ijk[2]);
    for (const auto& pair : kPairs) {
      const Ends key = edgeKey(box.corner(pair[0][0], pair[0][1], pair[0][2]),
                               box.corner(pair[1][0], pair[1][1], pair[1][2]));
      // Only the first insertion of a key succeeds. The match is exact, so a long edge and the two
      // halves of it from smaller neighbours are different keys and all three are kept.
      if (seen.insert(key).second) appendQuad(key, floats);
    }
  }
  return floats;
}

void CellEdgeLines::draw(const VertexBuffer& quads, double nearPlane) {
  // Keeps a failed load from being tried, and its message from being printed, again on every
  // frame.
  if (m_Failed) return;
  try {
    if (m_Vertex == nullptr) m_Vertex = cg_loadVertexProgram(kEdgeVertexSource);
    if (m_Fragment == nullptr) m_Fragment = cg_loadFragmentProgram(kEdgeFragmentSource, nullptr);
  } catch (const CBrindleException& e) {
    std::fprintf(stderr, "%s\n[Tree view] the cell edges are not drawn\n", e.message());
    m_Failed = true;
    return;
  }
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  // Copies the GL matrices as they are at this call, so it has to be repeated for each draw, after
  // the caller has set the view.
  cgGLSetStateMatrixParameter(cgGetNamedParameter(m_Vertex, "ViewProj"),
                              CG_GL_MODELVIEW_PROJECTION_MATRIX, CG_GL_MATRIX_IDENTITY);
  GLfloat modelview[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  // GL stores matrices by column, so elements 2, 6, 10 and 14 are the third row; its product with
  // (x, y, z, 1) is the eye-space z, negative in front of the eye.
  cgGLSetParameter4f(cgGetNamedParameter(m_Vertex, "EyeDepth"), modelview[2], modelview[6],
                     modelview[10], modelview[14]);
  cgGLSetParameter4f(cgGetNamedParameter(m_Vertex, "Viewport"), float(viewport[0]),
                     float(viewport[1]), float(viewport[2]), float(viewport[3]));
  cgGLSetParameter3f(cgGetNamedParameter(m_Vertex, "Fog"), 1.1f, 10.5f, float(nearPlane));
  cgGLSetParameter3f(cgGetNamedParameter(m_Fragment, "Grey"), 0.5019608f, 0.5019608f, 0.5019608f);

  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // A bound program takes effect only while its profile is enabled, so both are needed for each
  // program.
  cgGLEnableProfile(cgVertexProfile());
  cgGLBindProgram(m_Vertex);
  cgGLEnableProfile(cgFragmentProfile());
  cgGLBindProgram(m_Fragment);
  quads.draw();
  // Without this, later fixed-function drawing would still run through these programs.
  cgGLDisableProfile(cgVertexProfile());
  cgGLDisableProfile(cgFragmentProfile());
  glDisable(GL_BLEND);
}
