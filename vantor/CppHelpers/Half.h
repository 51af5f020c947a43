#pragma once
// IEEE 754 binary16 half floats, the element type of half-float textures.
#include <cstdint>

namespace Vantor {
namespace CppHelpers {

// Exact widening of the 16 bits of a half.
float halfToFloat(uint16_t bits);

// Narrowing with rounding of halfway cases away from zero: zero of either sign gives
// +0, values below the smallest denormal give +0, values past 65504 (after rounding)
// and infinities give a signed infinity, a NaN keeps the upper ten bits of its
// significand.
uint16_t floatToHalf(float value);

// A half value with arithmetic through float.
class half {
 public:
  half() = default;
  half(float f) : m_Bits(floatToHalf(f)) {}
  operator float() const { return halfToFloat(m_Bits); }
  uint16_t bits() const { return m_Bits; }
  static half fromBits(uint16_t bits) {
    half h;
    h.m_Bits = bits;
    return h;
  }

 private:
  uint16_t m_Bits = 0;
};

}  // namespace CppHelpers
}  // namespace Vantor
