#include "vantor/System/Progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "vantor/System/Clock.h"

namespace Vantor {
namespace System {

namespace {

struct BarState {
  int total = 0;
  int steps = 0;
  int dots = 0;
};
BarState s_Bar;

struct SpinnerState {
  int phase = 0;
  uint32_t lastChange = 0;
  // On a terminal the spinner character is overwritten in place with a backspace;
  // elsewhere (a log file, a pipe) no cursor movement is written at all.
  bool onTerminal = false;
};
SpinnerState s_Spinner;

ProgressWatcher* s_Watcher = nullptr;

void report(double fraction) {
  if (s_Watcher != nullptr) s_Watcher->progress(fraction);
}

}  // namespace

namespace Progress {

ProgressWatcher* watch(ProgressWatcher* watcher) {
  ProgressWatcher* previous = s_Watcher;
  s_Watcher = watcher;
  return previous;
}

void phase(const char* name) {
  if (s_Watcher != nullptr) s_Watcher->phase(name);
}

void tick() { report(-1.0); }

}  // namespace Progress

namespace ProgressBar {

void start(int total) {
  s_Bar = BarState{total, 0, 0};
  std::fputc('[', stderr);
}

void step() { update(++s_Bar.steps); }

void update(int n) {
  // A bar of no steps is complete at once instead of dividing by zero.
  const int64_t target = s_Bar.total > 0 ? static_cast<int64_t>(n) * 20 / s_Bar.total : 20;
  while (s_Bar.dots <= target) {
    std::fputc('.', stderr);
    ++s_Bar.dots;
  }
  report(s_Bar.total > 0 ? std::min(1.0, double(n) / s_Bar.total) : 1.0);
}

void end() { std::fputs("]\n", stderr); }

}  // namespace ProgressBar

namespace Spinner {

void start() {
  s_Spinner.phase = 0;
  s_Spinner.lastChange = time();
  s_Spinner.onTerminal = isatty(STDERR_FILENO) != 0;
  std::fputc('.', stderr);
}

void tick() {
  report(-1.0);
  const uint32_t now = time();
  if (now - s_Spinner.lastChange > 100) {
    ++s_Spinner.phase;
    s_Spinner.lastChange = now;
  }
  if (!s_Spinner.onTerminal) return;
  static const char kPhases[4] = {'/', '-', '\\', '|'};
  // Back to the saved position: over the "." of the start or the last character.
  std::fputc('\b', stderr);
  std::fputc(kPhases[s_Spinner.phase % 4], stderr);
}

void stop() {
  if (s_Spinner.onTerminal) std::fputc('\b', stderr);
}

}  // namespace Spinner

}  // namespace System
}  // namespace Vantor
