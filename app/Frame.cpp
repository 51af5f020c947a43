#include "app/Frame.h"

#include <GL/gl.h>

#include "app/AppState.h"
#include "app/Capture.h"
#include "app/FrameRequests.h"
#include "app/NormalView.h"
#include "app/OnScreenText.h"
#include "app/PickPass.h"
#include "app/TreeView.h"
#include "app/World.h"

namespace {

PickResult pickMesh(int32_t x, int32_t y) {
  return pickSurface(x, y, [] {
    g_PaintTree->hrdwTree()->trackMatrices();
    g_Mesh->draw();
  });
}

void paintMesh(uint8_t r, uint8_t g, uint8_t b) {
  g_PaintTree->paintStroke(
      Brush{{g_BrushCenter[0], g_BrushCenter[1], g_BrushCenter[2]}, g_BrushRadius, {r, g, b}});
}

}  // namespace

void drawFrame() {
  glViewport(0, 0, g_ScreenWidth, g_ScreenHeight);
  const bool hit = servePickRequest(&pickMesh, g_PaintTree->root());
  servePaintRequest(&paintMesh);
  if (g_ShowTree) {
    drawTreeView();
  } else {
    drawNormalView(hit);
    if (g_ShowTileMap) drawTileMapOverlay();
    drawOnScreenText();
  }
  serveCaptureRequests();
}
