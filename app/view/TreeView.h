#pragma once
// The tree view: the mesh with the octree's leaf cells in fogged grey, the selected
// cell (magenta when it folds over for its face set, thick yellow otherwise) with its
// tiles and samples, optionally the tiles of every leaf, and the tile-map overlay with
// the selected leaf's tile block outlined.

class CellEdgeLines;
class CPaintTree;
class VertexBuffer;

// The vertex buffers of the view: the tiles of every leaf and the cell edges, each with
// the tree, encoding count (and for the tiles the paint map size) it was made for, and
// the programs of the cell edges. Made at the first draw and kept until exit, like the
// GL context.
struct TreeViewBuffers {
  VertexBuffer* quads = nullptr;
  const CPaintTree* quadsFor = nullptr;
  int quadsAt = -1, quadsWidth = -1, quadsHeight = -1;
  VertexBuffer* lines = nullptr;
  const CPaintTree* linesFor = nullptr;
  int linesAt = -1;
  CellEdgeLines* cellLines = nullptr;
};

// Draws the whole view for the g_ScreenWidth x g_ScreenHeight window. Steps that need
// a leaf's tile record are skipped for leaves without one (and before the layout).
// Needs g_Mesh, g_Cube, g_PaintTree and the GL context; `buffers` are made or remade
// as needed.
void drawTreeView(TreeViewBuffers& buffers);
