#pragma once
// The view at a stroke's start for strokes of the visible surface only: the window's
// depth kept in a texture, with the transforms and the eye it was drawn with.
#include <GL/gl.h>

#include "tiles/StrokeView.h"

class ViewDepthCapture {
 public:
  ViewDepthCapture() = default;
  ViewDepthCapture(const ViewDepthCapture&) = delete;
  ViewDepthCapture& operator=(const ViewDepthCapture&) = delete;
  ~ViewDepthCapture();

  // Copies the depth buffer of the g_ScreenWidth x g_ScreenHeight window (the depth
  // pass of a pick, drawn under the projection and modelview loaded now) into the
  // texture and returns the view of it, valid until the next capture. Needs the GL
  // context.
  const StrokeView& capture();

 private:
  GLuint m_Texture = 0;
  int m_Width = 0, m_Height = 0;
  StrokeView m_View;
};
