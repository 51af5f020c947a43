#include "vantor/CppHelpers/Half.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Vantor {
namespace CppHelpers {

namespace {

uint32_t bitsOf(float f) {
  uint32_t i;
  std::memcpy(&i, &f, sizeof i);
  return i;
}

float floatOf(uint32_t i) {
  float f;
  std::memcpy(&f, &i, sizeof f);
  return f;
}

// The float with the value of the half `h`, built from its fields.
float widen(uint16_t h) {
  const uint32_t sign = static_cast<uint32_t>(h & 0x8000) << 16;
  uint32_t exponent = (h >> 10) & 0x1f;
  uint32_t significand = h & 0x3ff;
  if (exponent == 0) {
    if (significand == 0) return floatOf(sign);
    // Denormal half: normalise the significand into a normal float.
    while ((significand & 0x400) == 0) {
      significand <<= 1;
      --exponent;
    }
    ++exponent;
    significand &= ~0x400u;
  } else if (exponent == 31) {
    // Infinity or NaN: the significand moves up unchanged.
    return floatOf(sign | 0x7f800000 | (significand << 13));
  }
  const uint32_t floatExponent = exponent + (127 - 15);
  return floatOf(sign | (floatExponent << 23) | (significand << 13));
}

struct Tables {
  // Half to float, by the 16 bits.
  float toFloat[65536];
  // By sign and float exponent (9 bits): the half sign-and-exponent field, or 0 when
  // the value needs the slow path (denormals, zero, overflow, infinity, NaN).
  uint16_t exponentField[512];

  Tables() {
    for (uint32_t h = 0; h < 65536; ++h) toFloat[h] = widen(static_cast<uint16_t>(h));
    for (int i = 0; i < 256; ++i) {
      const int e = i - (127 - 15);
      if (e <= 0 || e >= 30) {
        exponentField[i] = 0;
        exponentField[i | 0x100] = 0;
      } else {
        exponentField[i] = static_cast<uint16_t>(e << 10);
        exponentField[i | 0x100] = static_cast<uint16_t>((e << 10) | 0x8000);
      }
    }
  }
};

const Tables& tables() {
  static const Tables s_Tables;
  return s_Tables;
}

// Values outside the fast path's exponent range, from the float's 32 bits.
uint16_t narrowSlow(uint32_t i) {
  const uint32_t sign = (i >> 16) & 0x8000;
  int e = static_cast<int>((i >> 23) & 0xff) - (127 - 15);
  uint32_t m = i & 0x007fffff;

  if (e <= 0) {
    // Too small for a normal half: a denormal, or +0 when even that underflows.
    if (e < -10) return 0;
    m |= 0x00800000;
    // Add one unit when the first discarded bit is 1, then drop the discarded bits.
    m = (m + (1u << (13 - e))) >> (14 - e);
    return static_cast<uint16_t>(sign | m);
  }
  if (e == 0xff - (127 - 15)) {
    // Infinity stays infinity; a NaN keeps the upper ten bits of its significand.
    return static_cast<uint16_t>(sign | 0x7c00 | (m >> 13));
  }
  // Normal range near the top: round, carrying into the exponent.
  m += 0x00001000;
  if (m & 0x00800000) {
    m = 0;
    e += 1;
  }
  if (e > 30) return static_cast<uint16_t>(sign | 0x7c00);
  return static_cast<uint16_t>(sign | (static_cast<uint32_t>(e) << 10) | (m >> 13));
}

// Converts the listed values to half and back at start-up and complains once when
// the conversion is broken.
struct SelfTest {
  SelfTest() {
    const float relative[] = {65504.0f,
                              -65504.0f,
                              0.1f,
                              -0.1f,
                              0.5f,
                              -0.5f,
                              1.0f,
                              -1.0f,
                              2.0f,
                              -2.0f,
                              3.0f,
                              -3.0f,
                              17.0f,
                              -17.0f,
                              std::ldexp(1.0f, -14),
                              -std::ldexp(1.0f, -14)};
    const float absolute[] = {std::ldexp(1.0f, -24), -std::ldexp(1.0f, -24), 0.0f, 0.0f};
    bool ok = true;
    for (float v : relative) {
      const float back = halfToFloat(floatToHalf(v));
      if (std::fabs(1.0f - back / v) > 0.00048828f) ok = false;
    }
    for (float v : absolute) {
      const float back = halfToFloat(floatToHalf(v));
      if (std::fabs(back - v) > 2.98023224e-8f) ok = false;
    }
    if (!ok) std::fputs("Internal error: float/half conversion does not work.", stderr);
  }
};
const SelfTest s_SelfTest;

}  // namespace

float halfToFloat(uint16_t bits) { return tables().toFloat[bits]; }

uint16_t floatToHalf(float value) {
  if (value == 0.0f) return 0;
  const uint32_t i = bitsOf(value);
  const uint16_t field = tables().exponentField[i >> 23];
  if (field != 0) {
    // Fast path: the rounded significand is added to the field, so a carry out of
    // the significand moves up into the exponent.
    const uint32_t m = i & 0x007fffff;
    return static_cast<uint16_t>(field + ((m + 0x00001000) >> 13));
  }
  return narrowSlow(i);
}

}  // namespace CppHelpers
}  // namespace Vantor
