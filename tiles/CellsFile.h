#pragma once
// The cells file: a binary initial paint, one colour per cell of a regular grid over
// the unit cube.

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
