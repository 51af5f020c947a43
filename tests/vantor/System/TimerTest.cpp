/*
 * Checks the timer's report line on captured standard output, printed from given milliseconds and
 * by a running Timer.
 */
#include <gtest/gtest.h>

#include <regex>

#include "vantor/System/Clock.h"
#include "vantor/System/Timer.h"

using namespace Vantor::System;

TEST(Timer, ReportLayout) {
  testing::internal::CaptureStdout();
  // The sum is 3723004 ms, which splits into 1 h, 2 min, 3 s and 4 ms.
  printTimerReport("[build]", ((1 * 60 + 2) * 60 + 3) * 1000 + 4);
  printTimerReport("[layout]", 59 * 60000 + 7 * 1000 + 250);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[build]:  1 hours  2 min  3s    4 ms\n"
            "[layout]:  0 hours 59 min  7s  250 ms\n");
}

TEST(Timer, StopReportsOnceOnStandardOutput) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  {
    Timer t("[phase]");
    const uint32_t before = time();
    while (time() - before < 3) {
    }
    EXPECT_GE(t.stop(), 3u);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // regex_match has to cover the whole output, so a second report when t leaves its scope would
  // fail here.
  const std::string out = testing::internal::GetCapturedStdout();
  // At least 3 ms, however long a loaded machine takes to come back.
  EXPECT_TRUE(
      std::regex_match(out, std::regex("\\[phase\\]:  0 hours  0 min [ 0-9]{2}s [ 0-9]{4} ms\n")))
      << out;
}
