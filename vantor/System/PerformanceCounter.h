#pragma once
#include <cstdint>

namespace Vantor {
namespace System {

// The high-resolution counter (monotonic): ticks since an arbitrary origin.
uint64_t performanceCounter();

// Ticks of performanceCounter per second.
uint64_t performanceFrequency();

}  // namespace System
}  // namespace Vantor
