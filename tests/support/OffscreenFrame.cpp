/*
 * Sets the fixed-function matrices and GL state for a frame drawn into a render target.
 * beginOffscreenFrame binds and clears the target, then passes its aspect to loadFrameView;
 * nothing is restored afterwards.
 */
#include "tests/support/OffscreenFrame.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace testsupport {

void loadFrameView(const FrameView& view, double aspect) {
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, aspect, view.nearPlane, view.farPlane);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const double* c = view.centre;
  // The eye is an offset from the centre: the defaults put it at (1.5, 1.5, 1.5).
  gluLookAt(c[0] + view.eye[0], c[1] + view.eye[1], c[2] + view.eye[2], c[0], c[1], c[2], 0, 1, 0);
}

void beginOffscreenFrame(Vantor::GPUTex::RenderTarget2D& rt, const FrameView& view) {
  rt.bind();
  glViewport(0, 0, rt.width(), rt.height());
  glClearColor(view.clear[0], view.clear[1], view.clear[2], view.clear[3]);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  if (view.cull) {
    glEnable(GL_CULL_FACE);
  } else {
    glDisable(GL_CULL_FACE);
  }
  glDisable(GL_BLEND);
  loadFrameView(view, double(rt.width()) / double(rt.height()));
}

}  // namespace testsupport
