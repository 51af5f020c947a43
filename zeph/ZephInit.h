#pragma once
// Start-up of the extension loader: loads every registered plugin once and writes the
// report to standard error.

#include "zeph/Plugin.h"

// Loads the plugins of the process-wide registry; called once, right after the window
// and its OpenGL context exist. Ends the process with status -1 when no context is
// current ("OpenGL should be initialized before calling zephInit() !") or when a required
// extension failed (after a message box holding the report).
void zephInit();

// The same for `registry`, through zeph::driver().
void zephInit(zeph::zephRegistry& registry);
