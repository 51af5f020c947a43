#pragma once
// The key handler of the application and what its commands need from the platform.
// Keys arrive after the view manipulator has seen them (r resets the view there).
#include <cstdint>
#include <functional>

#include "app/AppState.h"

// The platform services the commands use; tests replace them. Never null.
struct CommandHooks {
  // A short signal, 400 Hz for 100 ms.
  void (*beep)();
  // The modal colour chooser starting at `colour`: true and `colour` changed on OK,
  // false and `colour` untouched on cancel.
  bool (*chooseColor)(BrushColor& colour);
  // Shows a failure the program survives, in the "FATAL Error" box.
  void (*reportError)(const char* message);
};
// Starts with the dialog layer's beep and colour chooser and the "FATAL Error" box.
extern CommandHooks g_CommandHooks;

// Acts on the pressed character (case-sensitive; other keys do nothing): view and
// mode switches, brush radius and colour, clear colours, the selection report and
// refinement, re-encoding, program reload, memory reports, the view printout (\),
// the shot (*), the paint map saved (s) and loaded (l), the export of the painted mesh
// to g_ExportFile (E), the movie (R) and the adaptive paint fix-up (| outside the tree
// view; it beeps inside), undo (Ctrl+Z) and redo (Ctrl+Y, Ctrl+Shift+Z) of strokes, the
// brush hardness ({ }) and opacity (< >) in tenths, the eyedropper (e, served by the
// next frame at the last mouse position) and mirror painting (y), each echoed on
// standard error. q finishes a movie being recorded and ends the process with status 0.
// Keys that reach the octree (m ! / * s l E | Ctrl+Z Ctrl+Y) need g_PaintTree. Fatal
// errors of the commands propagate to the
// caller, except those of the selection report and refinement, which report them on
// standard error, and those of s, l, E, | and the shot, which go through runFileCommand.
void onKeyDown(uint8_t key);

// Runs a command that reads or writes a file. A failure of the command
// (Vantor::Errors::Fatal, CCorbelException, CBrindleException or CCoreException) is
// shown through g_CommandHooks.reportError and swallowed, so the program goes on with
// its paint; returns whether the command succeeded.
bool runFileCommand(const std::function<void()>& command);
