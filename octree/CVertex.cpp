#include "octree/CVertex.h"

#include <GL/gl.h>

#include <cmath>

#include "vantor/Errors/Errors.h"
#include "vantor/Errors/LibraryErrors.h"

double CVertex::operator[](int axis) const {
  VANTOR_ASSERT(axis >= 0 && axis < 3);
  return axis == 0 ? m_X : (axis == 1 ? m_Y : m_Z);
}

double CVertex::length() const { return std::sqrt(m_X * m_X + m_Y * m_Y + m_Z * m_Z); }

double CVertex::unit() {
  // The threshold is the single-precision 1e-10 widened to double.
  static constexpr double kMinLength = static_cast<double>(1e-10f);
  const double len = length();
  if (len < kMinLength) {
    char buffer[CBrindleException::kMessageSize];
    throw CBrindleException(
        brindleError(buffer, "CVertex: cannot normalize zero length vector in CVertex::unit"));
  }
  const double inv = 1.0 / len;
  m_X *= inv;
  m_Y *= inv;
  m_Z *= inv;
  return len;
}

void CVertex::glVertex() const { glVertex3d(m_X, m_Y, m_Z); }
