#include "app/Frame.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "app/AppState.h"
#include "app/ViewManipulator.h"
#include "app/World.h"

void drawFrame() {
  const int w = g_ScreenWidth, h = g_ScreenHeight;
  glViewport(0, 0, w, h);

  // The lit mesh through the octree programs.
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glDisable(GL_BLEND);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, float(w) / float(h), 0.1, 1000.0);
  ViewManipulator::loadViewMatrix();
  glEnable(GL_COLOR_MATERIAL);
  if (g_Mesh != nullptr && g_PaintTree != nullptr) {
    CHrdwTree* tree = g_PaintTree->hrdwTree();
    tree->bind();
    glPushMatrix();
    tree->trackMatrices();
    g_Mesh->draw();
    glPopMatrix();
    tree->unbind();
  }
  glDisable(GL_LIGHTING);
  glDepthFunc(GL_LESS);
}
