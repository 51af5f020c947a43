/*
 * Copies the back buffer's depth into a texture that is reused from call to call, then fills the
 * one StrokeView from the matrices loaded in GL. The destructor deletes the texture, so the GL
 * context has to outlive the object.
 */
#include "app/view/ViewDepthCapture.h"

#include <cmath>

#include "app/Globals.h"

ViewDepthCapture::~ViewDepthCapture() {
  if (m_Texture != 0) glDeleteTextures(1, &m_Texture);
}

const StrokeView& ViewDepthCapture::capture() {
  if (m_Texture == 0) glGenTextures(1, &m_Texture);
  glBindTexture(GL_TEXTURE_2D, m_Texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glReadBuffer(GL_BACK);
  // Both sizes start at 0, so the first capture allocates the storage; later ones do so only after
  // a change of window size.
  if (m_Width != g_ScreenWidth || m_Height != g_ScreenHeight) {
    m_Width = g_ScreenWidth;
    m_Height = g_ScreenHeight;
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 0, 0, m_Width, m_Height, 0);
  } else {
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, m_Width, m_Height);
  }
  glBindTexture(GL_TEXTURE_2D, 0);

  // GL keeps its matrices column by column: element (row r, column c) at [4 c + r].
  GLdouble projection[16], modelview[16];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      double sum = 0.0;
      // The result is stored row by row, unlike GL's own matrices.
      for (int k = 0; k < 4; ++k) sum += projection[4 * k + r] * modelview[4 * c + k];
      m_View.viewProjection[4 * r + c] = float(sum);
    }
  }
  // The modelview turns and moves without scaling: the eye is -R^T t.
  for (int i = 0; i < 3; ++i) {
    // With no rotation and t = (0, 0, -5) this gives the eye (0, 0, 5).
    double e = 0.0;
    for (int j = 0; j < 3; ++j) e -= modelview[4 * i + j] * modelview[12 + j];
    m_View.eye[i] = float(e);
  }
  m_View.depth = m_Texture;
  m_View.nearPlane = 0.1f;
  m_View.farPlane = 1000.0f;
  // View height covered by one pixel at distance 1: 0.828 / 600 = 0.00138 for 600 rows.
  m_View.pixelAtOne = float(2.0 * std::tan(22.5 * M_PI / 180.0) / double(m_Height));
  return m_View;
}
