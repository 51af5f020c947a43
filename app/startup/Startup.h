#pragma once
#include "app/startup/Options.h"

struct Application;

// The start-up sequence, run inside the top-level handler once the options are read:
// window, GL state, the data folder and programs, mesh, the surface octree build,
// then the event loop; with options.exportOnly the export instead of the loop, and a
// return (with no display server named, on a surfaceless context instead of a
// window). A window run opens the session first (prepareSession: its model and options
// become the run's) and restores it after the build. `app` becomes g_Application and
// gets what start-up makes (the export file, the text resources, the surface octree,
// the session). Throws the fatal errors of every step.
void runStartup(Application& app, StartupOptions options);
