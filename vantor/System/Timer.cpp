/*
 * Measures a phase as the difference of two millisecond clock readings, which stays right across
 * one wrap of the clock, and prints it split into units.
 */
#include "vantor/System/Timer.h"

#include <cstdio>

#include "vantor/System/Clock.h"

namespace Vantor {
namespace System {

void printTimerReport(const char* name, uint32_t ms) {
  // For 3723004 ms this prints 1 hours, 2 min, 3s and 4 ms; the hours are not reduced to days.
  std::printf("%s: %2d hours %2d min %2ds %4d ms\n", name, static_cast<int>(ms / 3600000),
              static_cast<int>((ms / 60000) % 60), static_cast<int>((ms / 1000) % 60),
              static_cast<int>(ms % 1000));
}

Timer::Timer(const char* name) : m_Name(name), m_Start(time()) {}

Timer::~Timer() {
  if (!m_Stopped) stop();
}

uint32_t Timer::elapsed() const { return time() - m_Start; }

void Timer::restart() { m_Start = time(); }

uint32_t Timer::stop() {
  const uint32_t t = elapsed();
  printTimerReport(m_Name, t);
  m_Stopped = true;
  return t;
}

}  // namespace System
}  // namespace Vantor
