/*
 * Finds the surface point under a window position by drawing into the depth buffer alone, reading
 * one depth value back and unprojecting it. The depth of each hit is kept, so that a miss still
 * yields a point, at the depth of the last hit.
 */
#include "app/PickPass.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "app/AppState.h"
#include "app/ViewManipulator.h"

namespace {

// Until the first hit this is the far plane, where an early miss is then unprojected.
float s_LastHitDepth = 1.0f;

}  // namespace

PickResult pickSurface(int32_t x, int32_t y, const std::function<void()>& drawDepth) {
  const int32_t w = g_ScreenWidth, h = g_ScreenHeight;

  // Depth only.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, double(float(w) / float(h)), 0.1, 1000.0);
  ViewManipulator::loadViewMatrix();
  // The push and pop keep changes drawDepth makes to the matrix out of the one read back for
  // unprojecting.
  glPushMatrix();
  drawDepth();
  glPopMatrix();
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  // The depth under the mouse; GL rows count from the bottom.
  const int32_t row = h - y - 1;
  // A position outside the window keeps this value and so counts as a miss.
  float depth = 1.0f;
  if (x >= 0 && x < w && row >= 0 && row < h) {
    glReadBuffer(GL_BACK);
    glReadPixels(x, row, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  }
  GLint viewport[4];
  GLdouble modelview[16], projection[16];
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);

  PickResult result;
  result.hit = depth != 1.0f;
  if (result.hit) {
    s_LastHitDepth = depth;
  } else {
    depth = s_LastHitDepth;
  }
  gluUnProject(double(x), double(row), double(depth), modelview, projection, viewport,
               &result.point[0], &result.point[1], &result.point[2]);
  return result;
}

float lastHitDepth() { return s_LastHitDepth; }
