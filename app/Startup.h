#pragma once
#include "app/Settings.h"

// The start-up sequence, run inside the top-level handler once the options are read:
// window, GL state, the data folder and programs, mesh, the surface octree build,
// then the event loop; with options.exportOnly the export instead of the loop, and a
// return. Throws the fatal errors of every step.
void runStartup(const StartupOptions& options);
