#pragma once
// What the commands need from the platform, and the run of a command that reads or
// writes a file.
#include <functional>

#include "app/Globals.h"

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

// The dialog layer's beep and colour chooser and the "FATAL Error" box.
CommandHooks platformCommandHooks();

// Runs a command that reads or writes a file. A failure of the command
// (Vantor::Errors::Fatal, CCorbelException, CBrindleException or CCoreException) is
// shown through hooks.reportError and swallowed, so the program goes on with its
// paint; returns whether the command succeeded.
bool runFileCommand(const CommandHooks& hooks, const std::function<void()>& command);
