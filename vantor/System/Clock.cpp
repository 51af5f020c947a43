#include "vantor/System/Clock.h"

#include <ctime>

#include "vantor/Errors/Errors.h"

namespace Vantor {
namespace System {

uint32_t time() {
  timespec now;
  VANTOR_CHECK(clock_gettime(CLOCK_MONOTONIC, &now) == 0);
  const uint64_t ms =
      static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

}  // namespace System
}  // namespace Vantor
