#pragma once
// The process's one GTK session, shared by every dialog of the platform layer.

namespace Platform {

// Opens GTK on the display once per process; later calls return the first answer.
// False when no display can be opened. GTK stays on its in-memory settings backend
// and off the accessibility bus, so it writes nothing to the console.
bool openGtkSession();

// Runs pending GTK events, so a closed dialog disappears from the screen at once.
void flushGtkEvents();

}  // namespace Platform
