#pragma once
// Frames drawn into a render target for tests and benchmarks, seen the way they look
// at the unit cube: a perspective of 45 degrees from a point beside the cube's centre.

#include "vantor/GPUTex/RenderTarget2D.h"

namespace testsupport {

// How a frame looks at the cube: from centre + eye towards `centre` (y up), between
// the near and far planes, and the target's clear colour and face culling.
struct FrameView {
  double eye[3] = {1.0, 1.0, 1.0};
  double centre[3] = {0.5, 0.5, 0.5};
  double nearPlane = 0.1, farPlane = 1000.0;
  float clear[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  bool cull = true;
};

// Loads the view: the perspective at `aspect` (width over height), the look-at as the
// modelview, and an identity texture matrix; the modelview stays the current matrix.
void loadFrameView(const FrameView& view, double aspect);

// Binds `rt`, sets its viewport, clears its colour (view.clear) and depth, turns the
// depth test on (GL_LESS), culling on or off, blending off, and loads the view at the
// target's aspect. Needs a current GL context.
void beginOffscreenFrame(Vantor::GPUTex::RenderTarget2D& rt, const FrameView& view);

}  // namespace testsupport
