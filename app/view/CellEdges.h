#pragma once
// The edges of the octree's leaf cells for the tree view: one-pixel antialiased grey
// lines, fogged with the distance, drawn as a quad an edge by programs of their own.

#include <vector>

#include "octree/CPaintNode.h"
#include "octree/CVertex.h"
#include "platform/cg/Cg.h"

class VertexBuffer;

// The twelve edges of every leaf cell of `root`, each segment once (an edge that leaves
// share, with the same two ends, is drawn by the first of them only, as the depth test
// kept the later copies of a line out), in the order the leaves of collectLeaves give
// them, as the quads of appendEdgeQuad.
std::vector<float> cellEdgeQuads(CPaintNode& root);

// Appends the quad of the edge from `a` to `b` in the layout of
// VertexBuffer::Layout::EdgeQuads: each corner the two ends, then (side -1 or 1, end 0
// or 1), corners in the order (-1, 0), (-1, 1), (1, 1), (1, 0), counter-clockwise on
// the screen.
void appendEdgeQuad(const CVertex& a, const CVertex& b, std::vector<float>& out);

// The programs of the cell lines (vp_cell_edges.cg, fp_cell_edges.cg under the Cg path),
// loaded at the first draw.
class CellEdgeLines {
 public:
  // Draws `quads` (of appendEdgeQuad) under the current matrices and viewport, depth
  // tested and writing depth, blended over what is there: each edge as GL's smooth
  // line of width one draws it, in grey 128/255 with linear fog from eye distance 1.1
  // to 10.5 toward black. `nearPlane`: the projection's near plane distance, where
  // edges that reach behind it are cut. Leaves the programs unbound, blending off. When
  // a program does not load, its message and "[Tree view] the cell edges are not
  // drawn" go to standard error once and nothing is drawn, then or later.
  void draw(const VertexBuffer& quads, double nearPlane);

 private:
  CGprogram m_Vertex = nullptr, m_Fragment = nullptr;
  bool m_Failed = false;
};
