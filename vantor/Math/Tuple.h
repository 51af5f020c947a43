#pragma once
// Fixed-size vector of T_N elements of T with value semantics: colours (4 bytes),
// points (3 or 4 floats) and 4x4 matrices (16 floats). Element access is checked.

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "vantor/Errors/Errors.h"

namespace Vantor {
namespace Math {

template <class T, int T_N>
class Tuple {
 public:
  // All elements zero.
  Tuple() : m_Data{} {}

  // Exactly T_N values, in element order.
  template <class... Values, class = typename std::enable_if<sizeof...(Values) == T_N>::type>
  explicit Tuple(Values... values) : m_Data{static_cast<T>(values)...} {}

  // Throws "**ASSERT FAILED** (i>=0) && (i<T_N), file ..., line ..." outside 0..T_N-1.
  T& operator[](int i) {
    VANTOR_CHECK_TEXT((i >= 0) && (i < T_N), "(i>=0) && (i<T_N)");
    return m_Data[i];
  }
  const T& operator[](int i) const {
    VANTOR_CHECK_TEXT((i >= 0) && (i < T_N), "(i>=0) && (i<T_N)");
    return m_Data[i];
  }

  T* raw() { return m_Data; }
  const T* raw() const { return m_Data; }

  Tuple operator+(const Tuple& o) const {
    Tuple r;
    for (int i = 0; i < T_N; ++i) r.m_Data[i] = m_Data[i] + o.m_Data[i];
    return r;
  }

  Tuple operator*(T s) const {
    Tuple r;
    for (int i = 0; i < T_N; ++i) r.m_Data[i] = m_Data[i] * s;
    return r;
  }

  bool operator==(const Tuple& o) const {
    for (int i = 0; i < T_N; ++i)
      if (!(m_Data[i] == o.m_Data[i])) return false;
    return true;
  }
  bool operator!=(const Tuple& o) const { return !(*this == o); }

 private:
  T m_Data[T_N];
};

using Tuple3f = Tuple<float, 3>;
using Tuple4f = Tuple<float, 4>;
using Tuple4b = Tuple<uint8_t, 4>;
using Tuple16f = Tuple<float, 16>;

// Unit vector of v. A zero-length v is a broken precondition: hard assertion "len > 0".
inline Tuple3f normalize(const Tuple3f& v) {
  const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  VANTOR_ASSERT_TEXT(len > 0, "len > 0");
  return v * (1.0f / len);
}

// Each byte as a float, 0..255, no scaling.
inline Tuple4f toFloats(const Tuple4b& c) { return Tuple4f(c[0], c[1], c[2], c[3]); }

// Each float truncated toward zero, low 8 bits kept (no rounding, no clamping).
// Callers keep values in 0..255; a value outside the int range reads as 0.
inline Tuple4b toBytes(const Tuple4f& f) {
  Tuple4b r;
  for (int i = 0; i < 4; ++i) {
    const float v = f[i];
    const bool inRange = v > -2147483648.0f && v < 2147483648.0f;
    r[i] = static_cast<uint8_t>(static_cast<uint32_t>(inRange ? static_cast<int32_t>(v) : 0));
  }
  return r;
}

}  // namespace Math
}  // namespace Vantor
