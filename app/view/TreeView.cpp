#include "app/view/TreeView.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <vector>

#include "app/Globals.h"
#include "app/input/ViewManipulator.h"
#include "app/view/CellEdges.h"
#include "app/view/CurrentPaint.h"
#include "app/view/OverlayGeometry.h"
#include "app/view/VertexBuffer.h"
#include "tiles/TileManager.h"

namespace {

// The near plane distance of the view's projection.
constexpr double kNearPlane = 0.1;

// The tile record of `leaf`, or null when it has none (a linked leaf) or no layout
// exists yet. Quiet: the frame asks for it on every redraw.
const TileInfo* findTile(const LeafRef& leaf) {
  try {
    const auto& tiles = g_PaintTree->tileManager().tiles();
    const auto found = tiles.find(leaf);
    return found != tiles.end() ? &found->second : nullptr;
  } catch (...) {
    return nullptr;
  }
}

// Runs `draw` with the current paint bound as a sharp texture on unit 0, the faces
// unlit, filled and seen from both sides; restores the filter and the culling.
template <class Draw>
void withPaintTexture(const Draw& draw) {
  const Vantor::GPUTex::RenderTarget2D& paint = currentPaint(*g_PaintTree);
  glColor4d(1, 1, 1, 1);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, paint.texture());
  // Sharp texels here; the main program samples the paint with the filter it had.
  GLint magFilter = GL_LINEAR;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  draw(paint.width(), paint.height());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
}

// Appends each face of `box` in `fid` with the texture coordinates of its own tile of
// record `T` in a paint map of width x height texels: the tile of face b starts at
// column T.x + b * T.size.
void appendCellTiles(const CBox& box, uint8_t fid, const TileInfo& T, double width, double height,
                     std::vector<float>& out) {
  for (int b = 0; b < 6; ++b) {
    if ((fid & (1 << b)) == 0) continue;
    const double origin[2] = {(T.x + b * T.size) / width, T.y / height};
    const double size[2] = {T.size / width, T.size / height};
    appendFaceQuad(box, b, origin, size, out);
  }
}

// Each face of `box` in `fid` textured with its own tile of record `T` from the
// current paint.
void drawCellTiles(const CBox& box, uint8_t fid, const TileInfo& T) {
  withPaintTexture([&](double width, double height) {
    std::vector<float> quads;
    appendCellTiles(box, fid, T, width, height, quads);
    glBegin(GL_QUADS);
    for (size_t v = 0; v < quads.size(); v += 5) {
      glTexCoord2f(quads[v + 3], quads[v + 4]);
      glVertex3f(quads[v], quads[v + 1], quads[v + 2]);
    }
    glEnd();
  });
}

// The tile map texels of every tile of `T` as points: green where valid, blue where
// not. The texels are read before the batch opens, so a bad record leaves no open
// glBegin behind.
void drawSamples(uint8_t fid, const TileInfo& T) {
  struct Point {
    float x, y, z;
    bool valid;
  };
  std::vector<Point> points;
  const auto& map = g_PaintTree->tileMap();
  for (int b = 0; b < 6; ++b) {
    if ((fid & (1 << b)) == 0) continue;
    for (int r = 0; r < T.size; ++r) {
      for (int c = 0; c < T.size; ++c) {
        const TileTexel& t = map(T.x + b * T.size + c, T.y + r);
        points.push_back(Point{float(t[0]), float(t[1]), float(t[2]), float(t[3]) > 0.75f});
      }
    }
  }
  glPointSize(5.0f);
  glBegin(GL_POINTS);
  for (const Point& p : points) {
    glColor3d(0, p.valid ? 1 : 0, p.valid ? 0 : 1);
    glVertex3f(p.x, p.y, p.z);
  }
  glEnd();
  glPointSize(1.0f);
}

void drawSelectedCell() {
  const Selection& s = g_Selection;
  const uint8_t fid = s.node->leafFid(s.i, s.j, s.k);
  const CBox box = s.node->childBox(s.i, s.j, s.k);
  glLineWidth(2.0f);
  if (g_Cube->hasFoldover(box, fid)) {
    glColor3d(1, 0, 1);
  } else {
    glLineWidth(4.0f);
    glColor3d(1, 1, 0);
  }
  box.draw();
  glLineWidth(1.0f);

  const TileInfo* T = findTile(s.node->leafRef(s.i, s.j, s.k));
  if (T == nullptr) return;
  try {
    if (g_ShowCellTiles) drawCellTiles(box, fid, *T);
    if (g_ShowSamples) drawSamples(fid, *T);
  } catch (...) {
    // A record that does not fit the maps ends only this step.
  }
}

// The tiles of every leaf in one buffer, made again only when the octree was encoded
// again or the paint map changed its size; every frame draws it in one call.
void drawAllTiles(TreeViewBuffers& buffers) {
  if (buffers.quads == nullptr)
    buffers.quads = new VertexBuffer(VertexBuffer::Layout::TexturedQuads);
  const Vantor::GPUTex::RenderTarget2D& paint = currentPaint(*g_PaintTree);
  if (buffers.quadsFor != g_PaintTree || buffers.quadsAt != g_PaintTree->encodingCount() ||
      buffers.quadsWidth != paint.width() || buffers.quadsHeight != paint.height()) {
    std::vector<LeafRef> leaves;
    g_PaintTree->root()->collectLeaves(leaves);
    std::vector<float> vertices;
    for (const LeafRef& L : leaves) {
      const TileInfo* T = findTile(L);
      if (T == nullptr) continue;
      appendCellTiles(L.node->childBox(L.ijk[0], L.ijk[1], L.ijk[2]),
                      L.node->leafFid(L.ijk[0], L.ijk[1], L.ijk[2]), *T, paint.width(),
                      paint.height(), vertices);
    }
    buffers.quads->upload(vertices);
    buffers.quadsFor = g_PaintTree;
    buffers.quadsAt = g_PaintTree->encodingCount();
    buffers.quadsWidth = paint.width();
    buffers.quadsHeight = paint.height();
  }
  withPaintTexture([&](double, double) { buffers.quads->draw(); });
}

// Every leaf cell's edges of g_PaintTree, grey and one pixel wide, fading with the
// distance; the buffer is remade only when the octree was encoded again.
void drawOctreeCells(TreeViewBuffers& buffers) {
  if (buffers.lines == nullptr) buffers.lines = new VertexBuffer(VertexBuffer::Layout::EdgeQuads);
  if (buffers.cellLines == nullptr) buffers.cellLines = new CellEdgeLines();
  if (buffers.linesFor != g_PaintTree || buffers.linesAt != g_PaintTree->encodingCount()) {
    buffers.lines->upload(cellEdgeQuads(*g_PaintTree->root()));
    buffers.linesFor = g_PaintTree;
    buffers.linesAt = g_PaintTree->encodingCount();
  }
  buffers.cellLines->draw(*buffers.lines, kNearPlane);
}

void drawTreeTileMap() {
  Vantor::GPUTex::RenderTarget2D& paint = currentPaint(*g_PaintTree);
  const auto& map = g_PaintTree->tileMap();
  beginMapFrame();
  glScaled(0.4, 0.4, 1.0);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glColor4d(1, 1, 1, 1);
  glBindTexture(GL_TEXTURE_2D, paint.texture());
  drawMapQuad(double(paint.width()) / double(paint.height()));

  // The selected leaf's tile block: six face slots wide, one tile high.
  const TileInfo* T =
      g_Selection.node != nullptr
          ? findTile(g_Selection.node->leafRef(g_Selection.i, g_Selection.j, g_Selection.k))
          : nullptr;
  if (T != nullptr && map.xsize() > 0 && map.ysize() > 0) {
    const double tw = paint.width(), th = paint.height();
    glDisable(GL_TEXTURE_2D);
    glLineWidth(1.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glPushMatrix();
    glTranslated(T->x / tw, T->y / th, 0.0);
    glScaled(6.0 * T->size / tw, T->size / th, 1.0);
    drawMapQuad(1.0);
    glPopMatrix();
  }
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  endMapFrame();
}

}  // namespace

void drawTreeView(TreeViewBuffers& buffers) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glViewport(0, 0, g_ScreenWidth, g_ScreenHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, double(float(g_ScreenWidth) / float(g_ScreenHeight)), kNearPlane, 1000.0);
  ViewManipulator::loadViewMatrix();

  // The mesh in its material colour.
  glColor3d(234.0 / 255.0, 220.0 / 255.0, 161.0 / 255.0);
  if (g_Wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  CHrdwTree* tree = g_PaintTree->hrdwTree();
  tree->bind();
  glPushMatrix();
  tree->trackMatrices();
  g_Mesh->draw();
  glPopMatrix();
  tree->unbind();
  if (g_Wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_LIGHTING);
  glEnable(GL_LINE_SMOOTH);

  if (g_Selection.node != nullptr) drawSelectedCell();
  if (g_ShowAllTiles) drawAllTiles(buffers);
  drawOctreeCells(buffers);
  if (g_ShowTileMap) drawTreeTileMap();
}
