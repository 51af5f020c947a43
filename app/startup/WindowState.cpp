/*
 * Writes the manipulator's starting rotation and translation through its accessors and,
 * separately, switches on GL capabilities and loads front-face material values, which stay in
 * force until other code changes them.
 */
#include "app/startup/WindowState.h"

#include <GL/gl.h>

#include "app/input/ViewManipulator.h"

void setInitialView() {
  ViewManipulator::rotation() = Vantor::Math::Tuple4f(-0.0006f, -0.9992f, -0.0349f, 0.0185f);
  ViewManipulator::translation() = Vantor::Math::Tuple3f(-0.479f, -0.408f, -2.263f);
}

void setFixedGlState() {
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glEnable(GL_NORMALIZE);
  const GLfloat diffuse[4] = {234.0f / 255.0f, 220.0f / 255.0f, 161.0f / 255.0f, 1.0f};
  const GLfloat specular[4] = {0.3f, 0.3f, 0.3f, 1.0f};
  glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT, GL_SHININESS, 30.0f);
}
