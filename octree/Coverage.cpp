/*
 * Reduces a cell's samples to one count per dominant direction, from which face set and coverage
 * follow.
 */
#include "octree/Coverage.h"

#include <algorithm>

#include "octree/FaceDirections.h"
#include "vantor/Errors/Errors.h"

uint8_t faceSetOf(const std::vector<RayHit>& samples) {
  uint8_t fid = 0;
  for (const RayHit& h : samples) fid |= dominantDirection(h.normal);
  return fid;
}

double coverage(const std::vector<RayHit>& samples, uint32_t maxres, int cellDepth) {
  DirectionCounts counts;
  for (const RayHit& h : samples) counts.add(h);
  return counts.coverage(maxres, cellDepth);
}

void DirectionCounts::add(const RayHit& h) { ++count[faceIndex(dominantDirection(h.normal))]; }

bool DirectionCounts::empty() const {
  for (int c : count)
    if (c != 0) return false;
  return true;
}

uint8_t DirectionCounts::faceSet() const {
  uint8_t fid = 0;
  for (int f = 0; f < 6; ++f)
    if (count[f] > 0) fid |= uint8_t(1 << f);
  return fid;
}

double DirectionCounts::coverage(uint32_t maxres, int cellDepth) const {
  // Rays on both borders count, hence the + 1: maxres 256 at depth 6 gives 4 + 1 = 5.
  const uint32_t numsmp = (maxres >> cellDepth) + 1;
  VANTOR_ASSERT_TEXT(numsmp > 0, "numsmp>0");
  const double full = double(numsmp) * double(numsmp);
  // The worst covered direction decides: with full = 25, counts of 20 and 5 give 0.2. Starting at
  // 1 caps rays with several hits.
  double result = 1.0;
  for (int f = 0; f < 6; ++f)
    if (count[f] > 0) result = std::min(result, count[f] / full);
  return result;
}
