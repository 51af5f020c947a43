/*
 * Reads the system's monotonic clock as a single 64-bit count of nanoseconds, which makes the
 * frequency a constant.
 */
#include "vantor/System/PerformanceCounter.h"

#include <ctime>

#include "vantor/Errors/Errors.h"

namespace Vantor {
namespace System {

namespace {
constexpr uint64_t kNanosecondsPerSecond = 1000000000u;
}  // namespace

uint64_t performanceCounter() {
  timespec now;
  VANTOR_CHECK(clock_gettime(CLOCK_MONOTONIC, &now) == 0);
  // The seconds are widened before multiplying; 2 s and 5 ns give 2000000005.
  return uint64_t(now.tv_sec) * kNanosecondsPerSecond + uint64_t(now.tv_nsec);
}

uint64_t performanceFrequency() { return kNanosecondsPerSecond; }

}  // namespace System
}  // namespace Vantor
