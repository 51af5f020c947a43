#include "app/Frame.h"

#include <GL/gl.h>

#include <cstdio>

#include "app/AppState.h"
#include "app/Capture.h"
#include "app/FrameRequests.h"
#include "app/NormalView.h"
#include "app/OnScreenText.h"
#include "app/PickPass.h"
#include "app/StrokePath.h"
#include "app/TreeView.h"
#include "app/World.h"

namespace {

void drawDepth() {
  g_PaintTree->hrdwTree()->trackMatrices();
  g_Mesh->draw();
}

PickResult pickMesh(int32_t x, int32_t y) { return pickSurface(x, y, &drawDepth); }

// Dabs along the mouse path since the last frame, at most half the brush's screen
// radius apart, each picked on the surface; samples beside the surface paint nothing.
// A click (no movement since the press) paints one dab at the press's pick, except in
// the tree view, where a click selects.
void paintMesh(uint8_t r, uint8_t g, uint8_t b) {
  const double spacing = 0.5 * screenRadius(g_BrushCenter, g_BrushRadius, g_ScreenHeight);
  std::vector<DabCentre> centres;
  for (const PickResult& p : pickSurfacePoints(takeStrokeSamples(spacing), &drawDepth))
    if (p.hit) centres.push_back(DabCentre{p.point[0], p.point[1], p.point[2]});
  if (strokeIsClickDab()) {
    centres.push_back(DabCentre{g_BrushCenter[0], g_BrushCenter[1], g_BrushCenter[2]});
  }
  Brush brush{{g_BrushCenter[0], g_BrushCenter[1], g_BrushCenter[2]}, g_BrushRadius, {r, g, b}};
  brush.hardness = g_BrushHardness;
  brush.opacity = g_BrushOpacity;
  g_PaintTree->paintMap().paintDabs(brush, centres, g_Mirror);
}

// The release of a paint drag: the stroke becomes an undo step.
void serveStrokeEnd() {
  if (!g_StrokeEndPending) return;
  g_StrokeEndPending = false;
  g_PaintTree->paintMap().endStroke();
}

// The eyedropper: the colour the user sees on the surface under the mouse becomes the
// brush colour.
void serveEyedropper() {
  if (!g_EyedropPending) return;
  g_EyedropPending = false;
  const PickResult p = pickMesh(g_EyedropX, g_EyedropY);
  Vantor::Math::Tuple4b colour;
  if (!p.hit || !g_PaintTree->paintColorAt(p.point, colour)) {
    std::fprintf(stderr, "[Eyedropper] no surface under the mouse\n");
    return;
  }
  g_BrushColor = BrushColor{colour[0], colour[1], colour[2]};
  std::fprintf(stderr, "[Eyedropper] brush colour %d %d %d\n", colour[0], colour[1], colour[2]);
}

}  // namespace

void drawFrame() {
  glViewport(0, 0, g_ScreenWidth, g_ScreenHeight);
  const bool hit = servePickRequest(&pickMesh, g_PaintTree->root());
  servePaintRequest(&paintMesh);
  serveStrokeEnd();
  serveEyedropper();
  if (g_ShowTree) {
    drawTreeView();
  } else {
    drawNormalView(hit);
    if (g_ShowTileMap) drawTileMapOverlay();
    drawOnScreenText();
  }
  serveCaptureRequests();
}
