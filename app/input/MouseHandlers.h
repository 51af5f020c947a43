#pragma once
// The mouse handlers of the application, called through the view manipulator. They
// draw nothing: they leave pick and paint requests and the stroke request for the
// next frame.
#include <cstdint>

#include "app/input/StrokeRequest.h"

// Remembers the button; a left press in paint mode or in the tree view asks the next
// frame for a pick at (x, y) (window pixels, origin top-left), whose answer decides
// what the drag does (stroke.drag), and starts the stroke's mouse path there with the
// view of the press (put back if the drag paints); a left
// release ends the drag and, for a paint drag, asks the next frame to end the stroke.
void onButton(StrokeRequest& stroke, int32_t x, int32_t y, int32_t button, int32_t flags);

// A movement of a paint drag (left button, paint mode or tree view, press on the
// surface) asks the next frame for a pick at (x, y) and a painting pass, and adds
// (x, y) to the stroke's path; several movements between two frames leave one pick,
// at the last position, and one pass along the whole path.
// Movements of a view drag ask for nothing; those before the press is decided ask for
// nothing either but are added to the path, which only a painting drag paints.
void onMotion(StrokeRequest& stroke, int32_t x, int32_t y);
