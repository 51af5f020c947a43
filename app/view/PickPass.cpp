/*
 * Turns window pixels into surface points by reading the back buffer's depth and unprojecting it
 * with the matrices it was drawn under. pick and pickPoints go through sceneDepth, which reuses
 * the depth in the buffer or draws it anew, while pickDrawn takes what is there. They share
 * m_Drawn and its two flags: a depth pass or keepDrawnView sets both, and forgetDepth clears just
 * the one that allows reuse, so pickDrawn still works after it.
 */
#include "app/view/PickPass.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

#include "app/Globals.h"
#include "app/input/ViewManipulator.h"

namespace {

using Matrices = SurfacePicker::Matrices;

// Loads the view's projection and modelview for the window (as the normal view does)
// and returns them with the viewport.
Matrices loadView() {
  glViewport(0, 0, g_ScreenWidth, g_ScreenHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, double(float(g_ScreenWidth) / float(g_ScreenHeight)), 0.1, 1000.0);
  ViewManipulator::loadViewMatrix();
  Matrices m;
  glGetIntegerv(GL_VIEWPORT, m.viewport);
  glGetDoublev(GL_MODELVIEW_MATRIX, m.modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, m.projection);
  return m;
}

// Draws the depth only, under the view loaded.
void drawDepthPass(const std::function<void()>& drawDepth) {
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  // glClear obeys the depth mask, so depth writes must be on when this runs.
  glClear(GL_DEPTH_BUFFER_BIT);
  glPushMatrix();
  drawDepth();
  glPopMatrix();
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

bool insideWindow(int32_t x, int32_t row) {
  return x >= 0 && x < g_ScreenWidth && row >= 0 && row < g_ScreenHeight;
}

// The depth of the back buffer at pixel (x, row), 1 (nothing drawn) outside the window.
float depthAt(int32_t x, int32_t row) {
  float depth = 1.0f;
  if (insideWindow(x, row)) {
    glReadBuffer(GL_BACK);
    glReadPixels(x, row, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  }
  return depth;
}

PickResult unproject(const Matrices& m, int32_t x, int32_t row, float depth, bool hit) {
  PickResult result;
  result.hit = hit;
  gluUnProject(double(x), double(row), double(depth), m.modelview, m.projection, m.viewport,
               &result.point[0], &result.point[1], &result.point[2]);
  return result;
}

}  // namespace

// Compares without tolerance: a resize or the slightest turn of the view counts as a new view and
// makes sceneDepth draw again.
bool SurfacePicker::Matrices::operator==(const Matrices& o) const {
  return std::equal(viewport, viewport + 4, o.viewport) &&
         std::equal(modelview, modelview + 16, o.modelview) &&
         std::equal(projection, projection + 16, o.projection);
}

const Matrices& SurfacePicker::sceneDepth(const std::function<void()>& drawDepth) {
  const Matrices view = loadView();
  // loadView has already run, so the view's matrices are loaded for the caller even when no pass
  // is drawn.
  if (m_DepthIsScene && m_Drawn == view) return m_Drawn;
  drawDepthPass(drawDepth);
  ++m_DepthPasses;
  m_Drawn = view;
  m_DrawnKept = m_DepthIsScene = true;
  return m_Drawn;
}

PickResult SurfacePicker::pick(int32_t x, int32_t y, const std::function<void()>& drawDepth) {
  const Matrices& m = sceneDepth(drawDepth);

  // The depth under the mouse; GL rows count from the bottom.
  const int32_t row = g_ScreenHeight - y - 1;
  float depth = depthAt(x, row);
  const bool hit = depth != 1.0f;
  if (hit) {
    m_LastHitDepth = depth;
  } else {
    // A drag that leaves the model goes on at the depth of its last hit: after a hit at 0.98, a
    // miss is unprojected at 0.98 as well, with hit false.
    depth = m_LastHitDepth;
  }
  return unproject(m, x, row, depth, hit);
}

void SurfacePicker::keepDrawnView() {
  glGetIntegerv(GL_VIEWPORT, m_Drawn.viewport);
  glGetDoublev(GL_MODELVIEW_MATRIX, m_Drawn.modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, m_Drawn.projection);
  m_DrawnKept = true;
  m_DepthIsScene = true;
}

PickResult SurfacePicker::pickDrawn(int32_t x, int32_t y) const {
  const int32_t row = g_ScreenHeight - y - 1;
  // Without a kept view the depth counts as 1, so the zero matrices of m_Drawn never reach
  // gluUnProject.
  const float depth = m_DrawnKept ? depthAt(x, row) : 1.0f;
  if (depth == 1.0f) return PickResult{{0.0, 0.0, 0.0}, false};
  return unproject(m_Drawn, x, row, depth, true);
}

std::vector<PickResult> SurfacePicker::pickPoints(const std::vector<WindowPoint>& points,
                                                  const std::function<void()>& drawDepth) {
  std::vector<PickResult> picks;
  if (points.empty()) return picks;
  const Matrices& m = sceneDepth(drawDepth);

  // One read of the depths of the rectangle around all points inside the window.
  int32_t x0 = g_ScreenWidth, x1 = -1, r0 = g_ScreenHeight, r1 = -1;
  for (const WindowPoint& p : points) {
    const int32_t row = g_ScreenHeight - p.y - 1;
    // A point skipped here still gets its result in the last loop, so the picks match the points
    // in number and order.
    if (!insideWindow(p.x, row)) continue;
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    r0 = std::min(r0, row);
    r1 = std::max(r1, row);
  }
  std::vector<float> depths;
  // x1 is still -1 when no point lies inside the window; nothing is read then, and the loop below
  // does not index the empty array.
  if (x1 >= x0) {
    depths.resize(size_t(x1 - x0 + 1) * size_t(r1 - r0 + 1));
    glReadBuffer(GL_BACK);
    glReadPixels(x0, r0, x1 - x0 + 1, r1 - r0 + 1, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
  }

  for (const WindowPoint& p : points) {
    const int32_t row = g_ScreenHeight - p.y - 1;
    float depth = 1.0f;
    // The block is stored row by row from (x0, r0): with x0 = 10, x1 = 14 and r0 = 20, pixel (12,
    // 21) is at 1 * 5 + 2 = 7.
    if (insideWindow(p.x, row))
      depth = depths[size_t(row - r0) * size_t(x1 - x0 + 1) + size_t(p.x - x0)];
    const bool hit = depth != 1.0f;
    // Hits of this list do not change m_LastHitDepth, so a miss takes the depth remembered before
    // the call even when it follows a hit.
    picks.push_back(unproject(m, p.x, row, hit ? depth : m_LastHitDepth, hit));
  }
  return picks;
}
