#pragma once
// The paint map: ping-pong render targets of the tile map's size whose texel (x, y)
// is the colour of the surface point at tile map texel (x, y), changed only by
// full-target passes of the paint effect. The CPaintTree members of the passes and
// the initial paint are in PaintMap.cpp; this header has the cells file reader.

#include <cstdint>
#include <map>
#include <tuple>

#include "vantor/Math/Tuple.h"

// A cell at the cells file's resolution, compared x first as signed 16-bit values.
using CellKey = std::tuple<int16_t, int16_t, int16_t>;

struct Cells {
  int32_t resolution = 0;                                     // R: cells per unit-cube edge
  std::map<CellKey, Vantor::Math::Tuple<uint8_t, 3>> colors;  // later records win
};

// Reads the cells file `fileName` (little-endian: int32 R, int32 N, N records of six
// int16 x, y, z, r, g, b; the low byte of each colour value is used). A file that
// does not open gives empty cells. Values the file does not hold read as zero: a
// missing header gives R = 0 and N = 0, and missing records are (0, 0, 0, 0, 0, 0),
// black at cell (0, 0, 0); absent records are not read one by one, so any N is safe.
Cells readCells(const char* fileName);
