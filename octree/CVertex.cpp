/*
 * Checked component access, the error exit of unit() and the hand-over of a vertex to OpenGL.
 */
#include "octree/CVertex.h"

#include <GL/gl.h>

#include "vantor/Errors/Errors.h"
#include "vantor/Errors/LibraryErrors.h"

double CVertex::operator[](int axis) const {
  VANTOR_ASSERT(axis >= 0 && axis < 3);
  // With the range asserted above, an axis that is neither 0 nor 1 must be 2.
  return axis == 0 ? m_X : (axis == 1 ? m_Y : m_Z);
}

void CVertex::throwZeroLength() {
  char buffer[CBrindleException::kMessageSize];
  throw CBrindleException(
      brindleError(buffer, "CVertex: cannot normalize zero length vector in CVertex::unit"));
}

void CVertex::glVertex() const { glVertex3d(m_X, m_Y, m_Z); }
