#pragma once
// The view a stroke of the visible surface only is judged against: what the eye saw
// when the stroke began.
#include <GL/gl.h>

struct StrokeView {
  // The window depth of the view (0 at the near plane, 1 at the far one) in a depth
  // texture of the window's size; not owned, outlives the strokes that use it.
  GLuint depth = 0;
  // The transform from the unit cube to the view's clip space (projection times
  // modelview), row by row.
  float viewProjection[16] = {};
  // The eye in unit-cube coordinates, the near and far planes, and the size of a
  // pixel on a plane at distance 1 from the eye.
  float eye[3] = {0.0f, 0.0f, 0.0f};
  float nearPlane = 0.1f, farPlane = 1000.0f;
  float pixelAtOne = 0.0f;
};
