// The bitmap font on a live GL context: texts drawn into the 64 x 64 test window and
// read back.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/GlContext.h"
#include "textures/CFont.h"

namespace {

constexpr int kSize = 64;
constexpr double kFrame = 0.2;  // the window shows 0.2 x 0.2 units: 320 pixels a unit

CFont& font() {
  static CFont* s_Font = [] {
    testsupport::ensureGlContext();
    testing::internal::CaptureStderr();
    CFont* f = new CFont(QUILTMAP_SOURCE_DIR "/default.tga");
    testing::internal::GetCapturedStderr();
    return f;
  }();
  return *s_Font;
}

// The red channel of the window after drawing `text` in white at (x, y), y downwards.
std::vector<unsigned char> draw(const char* text, double x = 0.01, double y = 0.01) {
  CFont& f = font();
  glViewport(0, 0, kSize, kSize);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(0, kFrame, kFrame, 0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glColor3d(1, 1, 1);
  f.drawText(x, y, text);
  std::vector<unsigned char> red(kSize * kSize);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kSize, kSize, GL_RED, GL_UNSIGNED_BYTE, red.data());
  return red;
}

// The leftmost window column with a lit pixel (kSize when none).
int leftmostColumn(const std::vector<unsigned char>& red) {
  for (int x = 0; x < kSize; ++x) {
    for (int y = 0; y < kSize; ++y) {
      if (red[size_t(y * kSize + x)] > 0) return x;
    }
  }
  return kSize;
}

}  // namespace

TEST(Font, EmptyLinesAreSkipped) {
  const auto twoLines = draw("I\nW");
  EXPECT_LT(leftmostColumn(twoLines), kSize);
  EXPECT_EQ(draw("I\n\nW"), twoLines);
  EXPECT_EQ(draw("\nI\n\n\nW\n"), twoLines);
  // A line of one space is not empty: it takes its row.
  EXPECT_NE(draw("I\n \nW"), twoLines);
  // Bytes without a glyph draw nothing.
  EXPECT_EQ(draw("I\x01\x7f\xff\nW"), twoLines);
}

TEST(Font, SpaceAdvancesHalfAUnit) {
  const int plain = leftmostColumn(draw("W"));
  const int spaced = leftmostColumn(draw(" W"));
  ASSERT_LT(spaced, kSize);
  // Half a unit of a line 0.03 high: 0.015 units, 4.8 pixels.
  EXPECT_NEAR(spaced - plain, 0.015 * kSize / kFrame, 1.0);
}

TEST(Font, TextWidthIsTheAdvance) {
  const GlyphMetrics& m = font().metrics();
  const double w = m.width['W'] / m.widestFraction;
  EXPECT_DOUBLE_EQ(font().textWidth("W W\x01"), (2 * w + 0.5) * 0.03);
  // The ink of "IIII" ends within the advance, less than a pixel before its end.
  const double x = 0.01, advance = font().textWidth("IIII");
  const auto red = draw("IIII", x);
  int right = 0;
  for (int i = 0; i < kSize * kSize; ++i) {
    if (red[size_t(i)] > 0) right = std::max(right, i % kSize);
  }
  EXPECT_LE(right, (x + advance) * kSize / kFrame);
  EXPECT_GT(right, (x + advance) * kSize / kFrame - 0.03 * kSize / kFrame);
}

TEST(Font, GlyphsAreAsWideAsTheirInk) {
  // The widest glyph is one unit (0.03) wide, the narrow '!' much less.
  const GlyphMetrics& m = font().metrics();
  EXPECT_NEAR(m.widestFraction, m.widest / (10.0 * std::max(m.bandLast + 1, m.widest)), 1e-12);
  EXPECT_LT(m.width['!'], 0.5 * m.widestFraction);
  EXPECT_DOUBLE_EQ(m.width[' '], 0.5 * m.widestFraction);
}
