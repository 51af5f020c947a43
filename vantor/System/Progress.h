#pragma once
// Console progress displays for long phases, all on standard error. One progress
// bar and one spinner exist per process. A watcher (a window that draws the build)
// may follow them, and the phases, besides the console.

namespace Vantor {
namespace System {

// What follows the progress besides the console.
class ProgressWatcher {
 public:
  virtual ~ProgressWatcher() = default;
  // A phase begins: its name ("sampling", ...) and whether its progress bar will say
  // how far it has come.
  virtual void phase(const char* name) = 0;
  // Work was done on the calling thread: `fraction` of the phase's bar, or a negative
  // value when the phase has no bar. May throw to stop the work (the caller's
  // exception travels up as any failure would).
  virtual void progress(double fraction) = 0;
};

namespace Progress {
// Makes `watcher` (not owned; null for none) the one that the bar, the spinner and
// the calls below report to, and returns the one it replaces.
ProgressWatcher* watch(ProgressWatcher* watcher);
// Tells the watcher a phase begins (nothing on the console).
void phase(const char* name);
// Tells the watcher that work was done where no bar or spinner runs.
void tick();
}  // namespace Progress

// Dotted progress bar: "[" then 21 dots over a full run, then "]\n".
namespace ProgressBar {
// Starts a bar of `total` steps; writes "[". A total of 0 or less fills the bar at
// the first update.
void start(int total);
// One more step done.
void step();
// `n` steps done: writes dots up to n * 20 / total.
void update(int n);
// Writes "]\n".
void end();
}  // namespace ProgressBar

// Spinner: "." at start, then "/", "-", "\", "|" in turn in the same place, changing
// at most every 100 ms. When standard error is not a terminal only the "." is written.
namespace Spinner {
void start();
void tick();
// Moves back over the spinner character so the next output overwrites it.
void stop();
}  // namespace Spinner

}  // namespace System
}  // namespace Vantor
