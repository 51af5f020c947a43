#include "tiles/CellsFile.h"

#include <cstdio>

namespace {

// Reads `count` little-endian int16 values; those past the end of the file stay 0.
// Returns how many were read.
int readInt16(std::FILE* f, int16_t* values, int count) {
  int read = 0;
  for (int i = 0; i < count; ++i) {
    unsigned char b[2] = {0, 0};
    values[i] = 0;
    if (std::fread(b, 1, 2, f) != 2) continue;
    values[i] = int16_t(uint16_t(b[0] | (b[1] << 8)));
    ++read;
  }
  return read;
}

int32_t readInt32(std::FILE* f) {
  unsigned char b[4] = {0, 0, 0, 0};
  if (std::fread(b, 1, 4, f) != 4) return 0;
  return int32_t(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) |
                 (uint32_t(b[3]) << 24));
}

}  // namespace

Cells readCells(const char* fileName) {
  Cells cells;
  std::FILE* f = std::fopen(fileName, "rb");
  if (f == nullptr) return cells;
  cells.resolution = readInt32(f);
  const int32_t n = readInt32(f);
  for (int32_t i = 0; i < n; ++i) {
    int16_t r[6];
    const int read = readInt16(f, r, 6);
    if (read == 0) {
      // The remaining records all read as zeros: the last of them leaves (0, 0, 0) black.
      cells.colors[CellKey(0, 0, 0)] = Vantor::Math::Tuple<uint8_t, 3>(0, 0, 0);
      break;
    }
    cells.colors[CellKey(r[0], r[1], r[2])] =
        Vantor::Math::Tuple<uint8_t, 3>(uint8_t(r[3]), uint8_t(r[4]), uint8_t(r[5]));
  }
  std::fclose(f);
  return cells;
}
