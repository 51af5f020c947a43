#pragma once
// Console progress displays for long phases, all on standard error. One progress
// bar and one spinner exist per process.

namespace Vantor {
namespace System {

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
