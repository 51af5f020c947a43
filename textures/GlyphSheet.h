#pragma once
// The glyph sheet of the bitmap font: the 94 printable characters '!' to '~' left to
// right on black, each followed by at least one black column. The scan finds them and
// the repacking moves them into a 10 x 10 grid of square cells.
#include <cstdint>
#include <memory>

#include "textures/CTexture.h"

// Where each glyph is: in sheet pixels after the scan; after the repacking the widths,
// the band and the widest width are fractions of the repacked texture's side.
struct GlyphMetrics {
  static constexpr int kFirst = 33;  // '!'
  static constexpr int kCount = 94;  // '!' to '~'

  // Per character code: the width (counting the blank column after the glyph), the
  // first column and the first blank column after it.
  double width[256];
  double start[256];
  double end[256];
  // Per character code: the rows of the band the glyph's ink spans, with one row of
  // margin for the filtering, from the first row to the row past the last.
  double top[256];
  double bottom[256];
  // The rows of the band every glyph is cut from: first row (0) and the row past its
  // last, in sheet pixels.
  int32_t bandFirst, bandLast;
  double bandFirstFraction, bandLastFraction;
  int32_t widest;
  double widestFraction;
};

// Clears `metrics` and scans `sheet`: the band spans the rows from 0 to the last row
// with a non-black pixel; a column is blank when all its pixels are black; each
// stretch of non-blank columns is the glyph of the next code from '!', except that the
// double quote spans its two strokes. Throws CCorbelException naming the sheet for an
// RGBA sheet ("Font with alpha layer not yet supported. Sorry."), for more than 223
// glyphs, and for a count other than 94 ("Not enough characters in font %s (%d/%d) !",
// "Too many characters in font %s (%d/%d) !"). A glyph open at the right edge is not
// counted.
void scanGlyphs(const CTexture& sheet, GlyphMetrics& metrics);

// The glyphs of a scanned `sheet` in a black RGB texture "font_internal" of side 10 x
// the cell side (the larger of the band height + 1 and the widest glyph): glyph k from
// '!' in cell column k mod 10, cell row k div 10, its band at the top of the cell.
// Turns the widths, the ink rows, the band and the widest width of `metrics` into
// fractions of the side and gives the space half the widest glyph.
std::unique_ptr<CTexture> repackGlyphs(const CTexture& sheet, GlyphMetrics& metrics);
