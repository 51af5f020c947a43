#pragma once
#include "app/Settings.h"

// The start-up sequence, run inside the top-level handler once the options are read:
// window, GL state, the data folder and programs, mesh, the surface octree build,
// then the event loop; with options.exportOnly the export instead of the loop, ending
// the process with status 0, or 1 after a failure of the export (told on standard
// error). Throws the fatal errors of every other step.
void runStartup(const StartupOptions& options);
