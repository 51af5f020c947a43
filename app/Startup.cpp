#include "app/Startup.h"

void runStartup(const StartupOptions&) {}
