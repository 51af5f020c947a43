#include "app/view/Frame.h"

#include <GL/gl.h>

#include <cstdio>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/commands/Capture.h"
#include "app/text/BrushStatus.h"
#include "app/view/NormalView.h"
#include "app/view/TreeView.h"

namespace {

void drawDepth() {
  g_PaintTree->hrdwTree()->trackMatrices();
  g_Mesh->draw();
}

// Dabs along the mouse path since the last frame, at most half the brush's screen
// radius apart, each picked on the surface; samples beside the surface paint nothing.
// A click (no movement since the press) paints one dab at the press's pick, except in
// the tree view, where a click selects.
void paintMesh(Application& app) {
  const double spacing = 0.5 * screenRadius(g_BrushCenter, g_BrushRadius, g_ScreenHeight);
  std::vector<DabCentre> centres;
  for (const PickResult& p :
       app.picker.pickPoints(app.stroke.path.takeSamples(spacing), &drawDepth))
    if (p.hit) centres.push_back(DabCentre{p.point[0], p.point[1], p.point[2]});
  if (app.stroke.clickDab()) {
    centres.push_back(DabCentre{g_BrushCenter[0], g_BrushCenter[1], g_BrushCenter[2]});
  }
  Brush brush{{g_BrushCenter[0], g_BrushCenter[1], g_BrushCenter[2]},
              g_BrushRadius,
              {g_BrushColor.r, g_BrushColor.g, g_BrushColor.b}};
  brush.hardness = app.brush.hardness;
  brush.opacity = app.brush.opacity;
  g_PaintTree->paintDabs(brush, centres, app.brush.mirror);
}

// The release of a paint drag: the stroke becomes an undo step.
void serveStrokeEnd(StrokeRequest& stroke) {
  if (!stroke.end) return;
  stroke.end = false;
  g_PaintTree->endStroke();
}

// The eyedropper: the colour the user sees on the surface under the mouse becomes the
// brush colour.
void serveEyedropper(Application& app) {
  if (!app.stroke.eyedrop) return;
  app.stroke.eyedrop = false;
  const PickResult p = app.picker.pick(app.stroke.eyedropAt.x, app.stroke.eyedropAt.y, &drawDepth);
  Vantor::Math::Tuple4b colour;
  if (!p.hit || !g_PaintTree->paintColorAt(p.point, colour)) {
    app.text.feedback.say("[Eyedropper] no surface under the mouse");
    return;
  }
  g_BrushColor = BrushColor{colour[0], colour[1], colour[2]};
  app.text.feedback.say("[Eyedropper] brush colour %d %d %d", colour[0], colour[1], colour[2]);
}

// Key Y: the mirror plane (across x when none was on) through the surface point under
// the mouse.
void servePlaceMirror(Application& app) {
  if (!app.stroke.placeMirror) return;
  app.stroke.placeMirror = false;
  const PickResult p =
      app.picker.pick(app.stroke.placeMirrorAt.x, app.stroke.placeMirrorAt.y, &drawDepth);
  if (!p.hit) {
    app.text.feedback.say("[Brush] no surface under the mouse for the mirror plane");
    return;
  }
  MirrorPlane& plane = app.brush.mirror;
  if (!plane.on()) plane.axis = 0;
  plane.offset = p.point[plane.axis];
  app.text.feedback.say("[Brush] mirror %s", formatMirrorPlane(plane).c_str());
}

}  // namespace

void drawFrame(Application& app) {
  glViewport(0, 0, g_ScreenWidth, g_ScreenHeight);
  // The last frame is complete: the depth under the pointer is read without a wait.
  if (g_ShowTree) {
    app.hover.hide();
  } else {
    app.hover.update(app.picker);
  }
  bool hit = false;
  if (g_PickPending) {
    const bool press = app.stroke.drag == Drag::Undecided || app.stroke.drag == Drag::Released;
    hit = servePick(app.stroke, app.picker.pick(g_PickX, g_PickY, &drawDepth), g_PaintTree->root());
    // A stroke begins: with "visible surface only" it paints what the press's depth pass
    // shows.
    if (press && hit) {
      g_PaintTree->paintMap().setStrokeView(app.brush.visibleOnly ? &app.strokeView.capture()
                                                                  : nullptr);
    }
  }
  if (takePaintRequest()) paintMesh(app);
  serveStrokeEnd(app.stroke);
  serveEyedropper(app);
  servePlaceMirror(app);
  if (g_ShowTree) {
    drawTreeView(app.treeView);
    app.picker.forgetDepth();
  } else {
    SurfaceLook look;
    look.filterMinified = true;
    look.blendFaces = app.blendFaces;
    look.cursor = app.hover.shown();
    for (int a = 0; a < 3; ++a) look.centre[a] = app.hover.centre()[a];
    look.radius = g_BrushRadius;
    look.hardness = app.brush.hardness;
    drawNormalView(hit, look, &app.picker);
    if (g_ShowTileMap) drawTileMapOverlay();
    app.text.rightInset = app.panel.width();
    drawOnScreenText(app.text, app.brush);
  }
  app.panel.draw(app);
  serveCaptureRequests(app);
  autosaveTick(app);
}
