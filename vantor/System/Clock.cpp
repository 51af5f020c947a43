/*
 * Scales the performance counter to milliseconds: 1000000000 / 1000 gives 1000000 ticks for each
 * one.
 */
#include "vantor/System/Clock.h"

#include "vantor/System/PerformanceCounter.h"

namespace Vantor {
namespace System {

uint32_t time() {
  return static_cast<uint32_t>(performanceCounter() / (performanceFrequency() / 1000u));
}

}  // namespace System
}  // namespace Vantor
