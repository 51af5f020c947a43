/*
 * Sets state without saving the old one, so callers must restore what they need.
 */
#include "app/text/TextState.h"

#include <GL/gl.h>

void setOpaqueTextState() {
  glDisable(GL_BLEND);
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glColor3d(1, 1, 1);
}
