#pragma once
#include <cstdint>

namespace Vantor {
namespace System {

// Named phase timer. stop() (or the end of scope, when stop() was not called)
// writes "<name>: %2d hours %2d min %2ds %4d ms\n" to standard output.
class Timer {
 public:
  // `name` is not copied and must outlive the timer.
  explicit Timer(const char* name);
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer();

  // Milliseconds since construction or the last restart.
  uint32_t elapsed() const;
  void restart();
  // Writes the report and returns the elapsed milliseconds; the destructor then stays quiet.
  uint32_t stop();

 private:
  const char* m_Name;
  uint32_t m_Start;
  bool m_Stopped = false;
};

// The report line of a timer named `name` that ran `ms` milliseconds.
void printTimerReport(const char* name, uint32_t ms);

}  // namespace System
}  // namespace Vantor
