#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "textures/GlyphSheet.h"
#include "textures/TextureFiles.h"
#include "vantor/Errors/LibraryErrors.h"

namespace {

constexpr int kHeight = 6;  // the last row stays black: the band ends at row 5

// A sheet of `glyphs` glyphs on black: glyph k is 1 + k % 3 columns of grey k + 1,
// rows 0 to k % 5, one blank column after it; the second (the double quote) is two
// one-column ticks with a blank column between. `tail` black columns at the end.
std::unique_ptr<CTexture> sheet(int glyphs, int tail = 1) {
  int width = 0;
  for (int k = 0; k < glyphs; ++k) width += (k == 1 ? 3 : 1 + k % 3) + 1;
  auto t = std::make_unique<CTexture>("sheet", width - 1 + tail, kHeight, false);
  int x = 0;
  for (int k = 0; k < glyphs; ++k) {
    const int columns = k == 1 ? 3 : 1 + k % 3;
    for (int c = 0; c < columns; ++c, ++x) {
      if (k == 1 && c == 1) continue;  // the gap between the ticks
      for (int y = 0; y <= k % 5; ++y) std::memset(t->pixel(x, y), k + 1, 3);
    }
    ++x;
  }
  return t;
}

std::string scanError(const CTexture& t) {
  GlyphMetrics m;
  try {
    scanGlyphs(t, m);
  } catch (const CCorbelException& e) {
    return e.message();
  }
  return "(no CCorbelException)";
}

}  // namespace

TEST(GlyphScan, NeedsExactly94Glyphs) {
  EXPECT_EQ(scanError(*sheet(93)), "Not enough characters in font sheet (93/94) !");
  EXPECT_EQ(scanError(*sheet(95)), "Too many characters in font sheet (95/94) !");
  EXPECT_EQ(scanError(*sheet(94)), "(no CCorbelException)");
  // The last glyph reaches the right edge: still open, not counted.
  EXPECT_EQ(scanError(*sheet(94, 0)), "Not enough characters in font sheet (93/94) !");
  EXPECT_EQ(scanError(*sheet(300)), "Too many characters in font sheet !");
  CTexture rgba("rgba", 4, 4, true);
  EXPECT_EQ(scanError(rgba), "Font with alpha layer not yet supported. Sorry.");
}

TEST(GlyphScan, FindsColumnsAndBand) {
  GlyphMetrics m;
  scanGlyphs(*sheet(94), m);
  EXPECT_EQ(m.bandFirst, 0);
  EXPECT_EQ(m.bandLast, kHeight - 1);
  // '!' is one column, then a blank; the double quote spans both ticks and the gap.
  EXPECT_EQ(m.start['!'], 0);
  EXPECT_EQ(m.end['!'], 1);
  EXPECT_EQ(m.width['!'], 2);
  EXPECT_EQ(m.start['"'], 2);
  EXPECT_EQ(m.end['"'], 5);
  EXPECT_EQ(m.width['"'], 4);
  EXPECT_EQ(m.start['#'], 6);
  EXPECT_EQ(m.width['#'], 4);  // three columns and the blank
  EXPECT_EQ(m.widest, 4);
  // Ink rows with a row of margin below, cut at the band: glyph k spans rows 0 to k % 5.
  EXPECT_EQ(m.top['!'], 0);
  EXPECT_EQ(m.bottom['!'], 2);
  EXPECT_EQ(m.bottom['"'], 3);
  EXPECT_EQ(m.bottom['#'], 4);
  EXPECT_EQ(m.bottom['%'], 5);  // rows 0 to 4: the margin would pass the band
}

TEST(GlyphScan, RepacksIntoTenByTenCells) {
  const auto t = sheet(94);
  GlyphMetrics m;
  scanGlyphs(*t, m);
  const auto packed = repackGlyphs(*t, m);
  // Cell side: the band height + 1 (6) beats the widest glyph (4).
  constexpr int kSide = 60, kCell = 6;
  ASSERT_EQ(packed->width(), kSide);
  ASSERT_EQ(packed->height(), kSide);
  EXPECT_STREQ(packed->name(), "font_internal");
  EXPECT_FALSE(packed->alpha());
  for (const int k : {0, 2, 13, 93}) {
    SCOPED_TRACE(k);
    const int c = GlyphMetrics::kFirst + k, x0 = kCell * (k % 10), y0 = kCell * (k / 10);
    EXPECT_EQ(packed->pixel(x0, y0)[0], k + 1);
    EXPECT_EQ(packed->pixel(x0, y0 + k % 5)[1], k + 1);
    EXPECT_EQ(packed->pixel(x0 + k % 3, y0)[2], k + 1);
    EXPECT_EQ(packed->pixel(x0 + k % 3 + 1, y0)[0], 0);  // the blank after the glyph
    EXPECT_DOUBLE_EQ(m.width[c], (2 + k % 3) / double(kSide));
    EXPECT_DOUBLE_EQ(m.bottom[c], std::min(5, k % 5 + 2) / double(kSide));
  }
  EXPECT_DOUBLE_EQ(m.bandLastFraction, 5.0 / kSide);
  EXPECT_DOUBLE_EQ(m.widestFraction, 4.0 / kSide);
  EXPECT_DOUBLE_EQ(m.width[' '], 2.0 / kSide);
}

TEST(GlyphScan, TheProjectSheetHoldsThe94Glyphs) {
  testing::internal::CaptureStderr();
  const auto t = loadTexture(QUILTMAP_SOURCE_DIR "/default.tga");
  testing::internal::GetCapturedStderr();
  ASSERT_FALSE(t->alpha());
  GlyphMetrics m;
  ASSERT_NO_THROW(scanGlyphs(*t, m));
  // The double quote: two strokes with a blank column between, joined into one glyph.
  int blanks = 0;
  for (int x = int(m.start['"']); x < int(m.end['"']); ++x) {
    bool blank = true;
    for (int y = 0; y < t->height(); ++y) blank = blank && t->pixel(x, y)[0] == 0;
    blanks += blank;
  }
  EXPECT_GT(blanks, 0);
  EXPECT_EQ(m.end['~'] < t->width(), true);
  EXPECT_GT(m.bandLast, 0);
  EXPECT_GT(m.top['_'], m.top['|']);  // the underscore's quad starts low
}
