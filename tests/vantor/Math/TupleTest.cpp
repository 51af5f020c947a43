/*
 * Pins the index checks, arithmetic, normalisation and byte/float conversions of the fixed-size
 * tuples, down to the failure texts.
 */
#include <gtest/gtest.h>

#include <string>

#include "vantor/Math/Tuple.h"

using namespace Vantor::Math;

TEST(Tuple, CheckedAccess) {
  Tuple3f t(1.0f, 2.0f, 3.0f);
  EXPECT_EQ(t[2], 3.0f);
  for (int i : {-1, 3}) {
    try {
      t[i];
      FAIL() << i;
    } catch (const Vantor::Errors::Fatal& e) {
      // rfind from position 0 can match only at the start, which makes this a prefix test.
      EXPECT_EQ(std::string(e.message()).rfind("**ASSERT FAILED** (i>=0) && (i<T_N), file ", 0),
                0u);
    }
  }
}

TEST(Tuple, ArithmeticAndNormalisation) {
  EXPECT_EQ(Tuple3f(1, 2, 3) + Tuple3f(4, 5, 6), Tuple3f(5, 7, 9));
  EXPECT_EQ(Tuple3f(1, 2, 3) * 2.0f, Tuple3f(2, 4, 6));
  const Tuple3f n = normalize(Tuple3f(3, 0, 4));
  EXPECT_FLOAT_EQ(n[0], 0.6f);
  EXPECT_FLOAT_EQ(n[2], 0.8f);
  EXPECT_EXIT(normalize(Tuple3f()), testing::ExitedWithCode(255), "ASSERT FAILED\\*\\* len > 0");
}

// In the second conversion 300.5 truncates to 300, and 300 - 256 leaves 44.
TEST(Tuple, ByteFloatConversions) {
  EXPECT_EQ(toFloats(Tuple4b(0, 1, 128, 255)), Tuple4f(0, 1, 128, 255));
  // Truncation toward zero and the low 8 bits: no rounding, no clamping.
  EXPECT_EQ(toBytes(Tuple4f(254.9f, 0.99f, 256.0f, 300.5f)), Tuple4b(254, 0, 0, 44));
}
