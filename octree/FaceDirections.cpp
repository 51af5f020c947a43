/*
 * Sorts normals into six direction bits and turns bits into indices and counts.
 */
#include "octree/FaceDirections.h"

#include <cmath>

#include "vantor/Errors/Errors.h"

uint8_t dominantDirection(const CVertex& n) {
  const double ax = std::fabs(n.x()), ay = std::fabs(n.y()), az = std::fabs(n.z());
  // Normal (1, 1, 0) fails this strict test and gets 4 from the next.
  if (ax > ay && ax > az) return n.x() > 0 ? 1 : 2;
  if (ay > az) return n.y() > 0 ? 4 : 8;
  return n.z() > 0 ? 16 : 32;
}

int faceIndex(uint8_t bit) {
  switch (bit) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    case 16: return 4;
    case 32: return 5;
    default: VANTOR_ASSERT_TEXT(false, "false"); return -1;
  }
}

int numFaces(uint8_t fid) {
  int n = 0;
  // Each step clears the lowest set bit: 0x15, 0x14, 0x10, 0 counts 3.
  for (; fid != 0; fid &= uint8_t(fid - 1)) ++n;
  return n;
}
