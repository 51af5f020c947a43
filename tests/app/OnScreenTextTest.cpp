// The help panel's scrolling, the frame-rate counter and the brush status, worked out
// without a window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/text/BrushStatus.h"
#include "app/text/FrameRate.h"
#include "app/text/HelpPanel.h"

TEST(HelpPanel, TableOfTwelveLines) {
  ASSERT_EQ(helpLineCount(), 12);
  const std::string rule = " " + std::string(41, '-');
  for (const int i : {0, 2, 9, 11}) EXPECT_EQ(kHelpLines[i], rule);
  EXPECT_EQ(kHelpLines[10][0], ' ');
}

TEST(HelpPanel, ScrollsUpOneRowEveryTwoSeconds) {
  struct Case {
    double t;
    int row, line;
    double alpha, y;
  };
  const Case cases[] = {
      // At start only the bottom row shows the first line, at the bottom edge.
      {0, 7, 0, 1.0, 1.0},
      {0, 6, -1, 1.0, 0.97},
      {0, 0, -1, 1.0, 0.79},
      {1000, 7, 0, 1.0, 0.985},
      // Two seconds later it moved up a row and the second line entered below.
      {2000, 6, 0, 1.0, 0.97},
      {2000, 7, 1, 1.0, 1.0},
      // The top row fades out as it leaves.
      {14500, 0, 0, 0.75, 0.7825},
      {14500, 7, 7, 1.0, 0.9925},
      // After the last line the table starts again.
      {2000 * 20, 0, 1, 1.0, 0.79},
      {2000 * 19, 7, 7, 1.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.t) + " ms, row " + std::to_string(c.row));
    const HelpRow r = helpRow(c.row, c.t, 12);
    EXPECT_EQ(r.line < 0 ? -1 : r.line, c.line);
    if (c.line >= 0) {
      EXPECT_NEAR(r.alpha, c.alpha, 1e-9);
      EXPECT_NEAR(r.y, c.y, 1e-9);
    }
  }
}

namespace {
uint32_t s_Now = 0;
uint32_t fakeClock() { return s_Now; }
}  // namespace

TEST(FrameRate, ZeroUntilMoreThanASecondPassed) {
  FrameRateCounter counter;
  s_Now = 5000;
  counter.count(&fakeClock);  // the first period ends at once, with no frames
  EXPECT_EQ(counter.perSecond, 0);
  s_Now = 6000;
  for (int i = 0; i < 30; ++i) counter.count(&fakeClock);
  EXPECT_EQ(counter.perSecond, 0);  // exactly 1000 ms is not more
  s_Now = 6001;
  counter.count(&fakeClock);
  EXPECT_NEAR(counter.perSecond, 30 * 1000.0 / 1001.0, 1e-9);
  EXPECT_EQ(counter.frames, 0);
  EXPECT_EQ(counter.last, 6001u);

  // Across the wrap of the clock.
  counter.last = 0xFFFFFF00u;
  counter.frames = 20;
  s_Now = 0x00000300u;
  counter.count(&fakeClock);
  EXPECT_NEAR(counter.perSecond, 20 * 1000.0 / 1024.0, 1e-9);
}

TEST(FrameRate, ThreeDigitsTruncated) {
  char text[32];
  formatFrameRate(0, text);
  EXPECT_STREQ(text, "  0 FPS");
  formatFrameRate(29.97, text);
  EXPECT_STREQ(text, " 29 FPS");
  formatFrameRate(1234.5, text);
  EXPECT_STREQ(text, "1234 FPS");
}

TEST(BrushStatus, ShowsEverySettingOfTheBrush) {
  const struct {
    double radius, hardness, opacity;
    MirrorPlane mirror;
    bool visibleOnly;
    const char *first, *second;
  } cases[] = {
      {0.05, 1.0, 1.0, {}, false, "radius 0.050  mirror off", "hardness 1.0  opacity 1.0"},
      {0.0125,
       0.3,
       0.0,
       {0, 0.5},
       true,
       "radius 0.013  mirror x = 0.500",
       "hardness 0.3  opacity 0.0  visible only"},
      {0.02,
       1.0,
       0.5,
       {2, 0.41249},
       false,
       "radius 0.020  mirror z = 0.412",
       "hardness 1.0  opacity 0.5"},
      // Sums of tenths a little below a tenth show as that tenth.
      {1.0,
       0.7999999,
       0.1 + 0.2,
       {},
       false,
       "radius 1.000  mirror off",
       "hardness 0.8  opacity 0.3"},
  };
  for (const auto& c : cases) {
    const BrushOptions brush{c.hardness, c.opacity, c.mirror, c.visibleOnly};
    const BrushStatusLines lines = formatBrushStatus(c.radius, brush);
    EXPECT_EQ(lines.first, c.first);
    EXPECT_EQ(lines.second, c.second);
  }
}
