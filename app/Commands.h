#pragma once
// The application's input handlers, registered with the view manipulator.
#include <cstdint>

// The key handler: acts on the pressed character (case-sensitive); other keys do
// nothing. q ends the process with status 0.
void onKeyDown(uint8_t key);
