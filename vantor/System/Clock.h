#pragma once
#include <cstdint>

namespace Vantor {
namespace System {

// Free-running millisecond clock (monotonic). Unsigned 32-bit: it wraps after about
// 49 days, so only differences of two readings are meaningful.
uint32_t time();

}  // namespace System
}  // namespace Vantor
