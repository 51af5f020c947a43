#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "vantor/CppHelpers/Half.h"

using namespace Vantor::CppHelpers;

namespace {

float floatOf(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

bool isNaNHalf(uint16_t h) { return (h & 0x7c00) == 0x7c00 && (h & 0x3ff) != 0; }

}  // namespace

TEST(Half, EveryHalfSurvivesTheRoundTrip) {
  for (uint32_t h = 0; h < 65536; ++h) {
    const uint16_t bits = static_cast<uint16_t>(h);
    // NaNs aside, and -0, which narrows to +0 like every zero.
    if (isNaNHalf(bits) || bits == 0x8000) continue;
    ASSERT_EQ(floatToHalf(halfToFloat(bits)), bits) << std::hex << h;
  }
  EXPECT_EQ(floatToHalf(halfToFloat(0x8000)), 0);
}

TEST(Half, WideningIsExact) {
  EXPECT_EQ(halfToFloat(0x3c00), 1.0f);
  EXPECT_EQ(halfToFloat(0x7bff), 65504.0f);
  EXPECT_EQ(halfToFloat(0x0001), std::ldexp(1.0f, -24));
  EXPECT_EQ(halfToFloat(0x83ff), -std::ldexp(1023.0f, -24));
  EXPECT_EQ(halfToFloat(0xfc00), -INFINITY);
  EXPECT_TRUE(std::isnan(halfToFloat(0x7e00)));
}

TEST(Half, NarrowingRules) {
  struct Case {
    float value;
    uint16_t half;
  };
  const Case cases[] = {
      {65504.0f, 0x7bff},
      {65519.0f, 0x7bff},
      {65520.0f, 0x7c00},  // rounds up past 65504: infinity
      {-1e6f, 0xfc00},
      {-0.0f, 0x0000},
      {INFINITY, 0x7c00},
      {-INFINITY, 0xfc00},
      // Halfway cases round away from zero in magnitude (not to even).
      {1.0f + std::ldexp(1.0f, -11), 0x3c01},
      {-(1.0f + std::ldexp(1.0f, -11)), 0xbc01},
      {1.0f + 3 * std::ldexp(1.0f, -11), 0x3c02},
      {std::ldexp(1.0f, -25), 0x0001},      // half the smallest denormal
      {3 * std::ldexp(1.0f, -25), 0x0002},  // denormal halfway
      {-std::ldexp(1.0f, -24), 0x8001},
      {std::ldexp(1.0f, -26), 0x0000},  // underflow gives +0
      {-std::ldexp(1.0f, -30), 0x0000},
      {std::ldexp(1.0f, -14), 0x0400},
      {floatOf(0x7fc00000), 0x7e00},  // NaN keeps its upper ten bits
      {floatOf(0x7f800001), 0x7c00},  // ...so this NaN becomes infinity
  };
  for (const Case& c : cases) {
    EXPECT_EQ(floatToHalf(c.value), c.half) << c.value;
  }
}
