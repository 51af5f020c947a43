#pragma once
// The double-precision three-component vector of the octree geometry.

#include <cmath>

class CVertex {
 public:
  // (0, 0, 0).
  CVertex() = default;
  CVertex(double x, double y, double z) : m_X(x), m_Y(y), m_Z(z) {}

  double x() const { return m_X; }
  double y() const { return m_Y; }
  double z() const { return m_Z; }

  // Component `axis` (0: x, 1: y, 2: z); any other axis is a hard assertion.
  double operator[](int axis) const;

  void set(double x, double y, double z) {
    m_X = x;
    m_Y = y;
    m_Z = z;
  }

  CVertex operator+(const CVertex& b) const {
    return CVertex(m_X + b.m_X, m_Y + b.m_Y, m_Z + b.m_Z);
  }
  CVertex operator-(const CVertex& b) const {
    return CVertex(m_X - b.m_X, m_Y - b.m_Y, m_Z - b.m_Z);
  }
  CVertex operator*(double s) const { return CVertex(m_X * s, m_Y * s, m_Z * s); }
  // Multiplies by 1/s (so v / 4 and v * 0.25 are the same value).
  CVertex operator/(double s) const { return *this * (1.0 / s); }

  double dot(const CVertex& b) const { return m_X * b.m_X + m_Y * b.m_Y + m_Z * b.m_Z; }
  CVertex cross(const CVertex& b) const {
    return CVertex(m_Y * b.m_Z - m_Z * b.m_Y, m_Z * b.m_X - m_X * b.m_Z, m_X * b.m_Y - m_Y * b.m_X);
  }
  double length() const { return std::sqrt(m_X * m_X + m_Y * m_Y + m_Z * m_Z); }

  // Normalises in place and returns the former length. A vector shorter than
  // 1.0000000133514320e-10 (the single-precision 1e-10) is left as it is: writes
  // "[ERROR] CVertex: cannot normalize zero length vector in CVertex::unit" on
  // standard error and throws CBrindleException with that message.
  double unit() {
    // The threshold is the single-precision 1e-10 widened to double.
    static constexpr double kMinLength = static_cast<double>(1e-10f);
    const double len = length();
    if (len < kMinLength) throwZeroLength();
    const double inv = 1.0 / len;
    m_X *= inv;
    m_Y *= inv;
    m_Z *= inv;
    return len;
  }

  // glVertex3d(x, y, z); only between glBegin and glEnd of a current GL context.
  void glVertex() const;

 private:
  // unit()'s error for a vector without length.
  [[noreturn]] static void throwZeroLength();

  double m_X = 0.0;
  double m_Y = 0.0;
  double m_Z = 0.0;
};
