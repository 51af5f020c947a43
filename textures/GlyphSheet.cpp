/*
 * Finds the glyphs of a font sheet by its black columns, then copies them into a square grid of
 * cells. scanGlyphs() must run first, since repackGlyphs() takes the band and the glyph columns
 * from the metrics it filled. Repacking turns the widths and ink rows into fractions in place, so
 * it may run only once per scan; start and end stay in sheet pixels.
 */
#include "textures/GlyphSheet.h"

#include <algorithm>
#include <cstring>

#include "vantor/Errors/LibraryErrors.h"

namespace {

constexpr int kQuote = '"';
constexpr int kCellsPerRow = 10;

bool isBlack(const uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }

bool blankColumn(const CTexture& sheet, int32_t x) {
  for (int32_t y = 0; y < sheet.height(); ++y) {
    if (!isBlack(sheet.pixel(x, y))) return false;
  }
  return true;
}

// The row past the last one that holds a non-black pixel (0 for an all-black sheet).
int32_t bandEnd(const CTexture& sheet) {
  for (int32_t y = sheet.height() - 1; y >= 0; --y) {
    for (int32_t x = 0; x < sheet.width(); ++x) {
      if (!isBlack(sheet.pixel(x, y))) return y + 1;
    }
  }
  return 0;
}

// Sets the ink rows of the glyph of code c, between its start and end columns, with a
// row of margin on each side inside the band.
void findInkRows(const CTexture& sheet, GlyphMetrics& m, int c) {
  // The range starts inverted, so the first ink pixel found sets both ends.
  int32_t top = m.bandLast, bottom = m.bandFirst;
  for (int32_t y = m.bandFirst; y < m.bandLast; ++y) {
    for (int32_t x = int32_t(m.start[c]); x < int32_t(m.end[c]); ++x) {
      if (isBlack(sheet.pixel(x, y))) continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y + 1);
    }
  }
  // Ink in rows 5 to 11 of a band from 0 to 20 gives top 4 and bottom 13; the clamps keep the
  // margin inside the band.
  m.top[c] = std::max(m.bandFirst, top - 1);
  m.bottom[c] = std::min(m.bandLast, bottom + 1);
}

}  // namespace

void scanGlyphs(const CTexture& sheet, GlyphMetrics& metrics) {
  if (sheet.alpha()) corbelError("Font with alpha layer not yet supported. Sorry.");
  std::memset(&metrics, 0, sizeof metrics);
  metrics.bandFirst = 0;
  metrics.bandLast = bandEnd(sheet);

  // Walk the columns; the double quote's gap between its strokes stays inside it.
  int c = GlyphMetrics::kFirst;
  bool inGlyph = false, inGap = false;
  int strokes = 0;
  for (int32_t x = 0; x < sheet.width(); ++x) {
    const bool blank = blankColumn(sheet, x);
    if (!inGlyph) {
      if (!blank) {
        metrics.start[c] = x;
        inGlyph = true;
        strokes = 1;
      }
    } else if (!blank) {
      if (inGap) ++strokes;
      inGap = false;
    } else if (c == kQuote && strokes == 1) {
      // With strokes in columns 10 to 11 and 14 to 15, column 12 opens the gap, column 14 raises
      // strokes to 2, and column 16, now an ordinary blank, closes the glyph.
      inGap = true;
    } else if (!inGap) {
      metrics.end[c] = x;
      // Ink in columns 10 to 14 ends at x = 15 and has width 6, blank column included.
      metrics.width[c] = x - metrics.start[c] + 1;
      metrics.widest = std::max(metrics.widest, int32_t(metrics.width[c]));
      findInkRows(sheet, metrics, c);
      inGlyph = false;
      // The metric arrays hold 256 entries, so the scan must stop before c can index past them.
      if (++c > 255) corbelError("Too many characters in font %s !", sheet.name());
    }
  }

  const int found = c - GlyphMetrics::kFirst;
  if (found < GlyphMetrics::kCount) {
    corbelError("Not enough characters in font %s (%d/%d) !", sheet.name(), found,
                GlyphMetrics::kCount);
  }
  if (found > GlyphMetrics::kCount) {
    corbelError("Too many characters in font %s (%d/%d) !", sheet.name(), found,
                GlyphMetrics::kCount);
  }
}

std::unique_ptr<CTexture> repackGlyphs(const CTexture& sheet, GlyphMetrics& metrics) {
  // A band of 20 rows and a widest glyph of 15 give a cell of 21 and a side of 210. The extra row,
  // and the blank column counted in each width, keep neighbouring cells from touching.
  const int32_t cell = std::max(metrics.bandLast - metrics.bandFirst + 1, metrics.widest);
  const int32_t side = kCellsPerRow * cell;
  auto packed = std::make_unique<CTexture>("font_internal", side, side, false);

  // Each glyph's band into its cell, top left.
  for (int k = 0; k < GlyphMetrics::kCount; ++k) {
    const int c = GlyphMetrics::kFirst + k;
    // For side 210, glyph k = 23 goes to column 3, row 2, so x0 = 63 and y0 = 42.
    const int32_t x0 = side * (k % kCellsPerRow) / kCellsPerRow;
    const int32_t y0 = side * (k / kCellsPerRow) / kCellsPerRow;
    const int32_t start = int32_t(metrics.start[c]), end = int32_t(metrics.end[c]);
    for (int32_t y = metrics.bandFirst; y < metrics.bandLast; ++y) {
      for (int32_t x = start; x < end; ++x) {
        const int32_t tx = (x0 + x - start) % side, ty = (y0 + y - metrics.bandFirst) % side;
        std::memcpy(packed->pixel(tx, ty), sheet.pixel(x, y), 3);
      }
    }
  }

  // Sizes as fractions of the side.
  for (int c = GlyphMetrics::kFirst; c < GlyphMetrics::kFirst + GlyphMetrics::kCount; ++c) {
    metrics.width[c] /= side;
    metrics.top[c] /= side;
    metrics.bottom[c] /= side;
  }
  metrics.bandFirstFraction = double(metrics.bandFirst) / side;
  metrics.bandLastFraction = double(metrics.bandLast) / side;
  metrics.widestFraction = double(metrics.widest) / side;
  // The space has no ink to scan and its code lies below kFirst, so the loop above does not reach
  // it.
  metrics.width[' '] = metrics.widestFraction * 0.5;
  return packed;
}
