#pragma once
// The mouse handlers of the application, registered with the view manipulator. They
// draw nothing: they leave pick and paint requests for the next frame.
#include <cstdint>

// Remembers the button; a left press in paint mode or in the tree view asks the next
// frame for a pick at (x, y) (window pixels, origin top-left).
void onButton(int32_t x, int32_t y, int32_t button, int32_t flags);

// A movement with the left button last pressed, in paint mode or in the tree view,
// asks the next frame for a pick at (x, y) and a painting pass there; several
// movements between two frames leave one request, at the last position.
void onMotion(int32_t x, int32_t y);
