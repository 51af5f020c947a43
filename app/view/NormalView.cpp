/*
 * Draws the scene in steps that lean on the GL state of the step before. The view matrices are
 * loaded first and stay for the mesh, the keeping of the drawn view and the brush sphere; the
 * surface look is set before the tree is bound and put back after it is unbound. The tile-map
 * overlay is a separate 2D pass between beginMapFrame and endMapFrame.
 */
#include "app/view/NormalView.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include "app/Globals.h"
#include "app/input/ViewManipulator.h"
#include "app/view/BrushSphere.h"
#include "app/view/CurrentPaint.h"
#include "app/view/OverlayGeometry.h"
#include "tiles/TileManager.h"

namespace {

void setViewTransforms() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Must stay equal to the projection in the pick pass's loadView: with other numbers the picker
  // would not recognise this view and would draw the depth again.
  gluPerspective(45.0, double(float(g_ScreenWidth) / float(g_ScreenHeight)), 0.1, 1000.0);
  ViewManipulator::loadViewMatrix();
}

// The mesh under the tracked matrices, with whatever program and state are set; with
// its corners apart for the wireframe.
void drawMesh(bool corners) {
  glPushMatrix();
  g_PaintTree->hrdwTree()->trackMatrices();
  if (corners) {
    g_Mesh->drawCorners();
  } else {
    g_Mesh->draw();
  }
  glPopMatrix();
}

void drawBrushSphere(double hardness) {
  glDepthMask(GL_FALSE);
  glPushMatrix();
  glTranslated(g_BrushCenter[0], g_BrushCenter[1], g_BrushCenter[2]);
  glutWireSphere(g_BrushRadius, 10, 10);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4d(g_BrushColor.r / 255.0, g_BrushColor.g / 255.0, g_BrushColor.b / 255.0, 1.0);
  glutSolidSphere(g_BrushRadius, 10, 10);
  glDisable(GL_BLEND);
  glPopMatrix();
  drawHardnessSphere(hardness);
  glDepthMask(GL_TRUE);
}

}  // namespace

void drawNormalView(bool pickHit, const SurfaceLook& look, SurfacePicker* drawnView) {
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glDisable(GL_BLEND);
  glViewport(0, 0, g_ScreenWidth, g_ScreenHeight);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  setViewTransforms();
  glEnable(GL_COLOR_MATERIAL);

  CHrdwTree* tree = g_PaintTree->hrdwTree();
  SurfaceLook shown = look;
  shown.wireframe = g_Wireframe;
  applySurfaceLook(*tree, shown);
  tree->bind();
  drawMesh(g_Wireframe);
  tree->unbind();
  applySurfaceLook(*tree, SurfaceLook());
  // Called after drawMesh has popped its matrix, so the modelview kept is the plain view matrix
  // that the picker loads for its comparison.
  if (drawnView != nullptr) drawnView->keepDrawnView();

  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_LIGHTING);
  if (pickHit) drawBrushSphere(look.hardness);
  glDepthFunc(GL_LESS);
}

void drawTileMapOverlay() {
  Vantor::GPUTex::RenderTarget2D& paint = currentPaint(*g_PaintTree);
  // The part of the map's height that the tile layout fills: a reported height of 1024 in a paint
  // map 2048 high gives 0.5, and the quad stops there.
  const double f = double(g_PaintTree->tileManager().reportedHeight()) / double(paint.height());

  beginMapFrame();
  glColor3d(1, 1, 1);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glBindTexture(GL_TEXTURE_2D, paint.texture());
  glScaled(0.4, 0.4, 1.0);
  drawMapQuad(f);
  endMapFrame();
}
