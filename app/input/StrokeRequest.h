#pragma once
// What the mouse handlers and the eyedropper key leave for the next frame beside the
// pick and paint requests (g_PickPending, g_PaintPending): the drag in progress and
// what it does, its mouse path, the end of its stroke, the eyedropper and the placing
// of the mirror plane. The frame
// serves them in its first steps.
#include <cstdint>

#include "app/input/StrokePath.h"
#include "vantor/Math/Tuple.h"

class CPaintNode;

// What the left drag in progress does. The pick of its press decides: a press on the
// surface starts a paint drag, which no longer turns the view; a press beside it a
// view drag, which only turns the view and never paints.
// Released: a press released before the frame decided it; that frame decides it, and
// a press on the surface then paints its whole path (or one dab at the press) and
// ends its stroke.
enum class Drag { None, Undecided, Released, Paint, View };

struct StrokeRequest {
  Drag drag = Drag::None;
  StrokePath path;
  // The view at the press: a drag that turns out to paint puts it back.
  Vantor::Math::Tuple4f pressRotation;
  Vantor::Math::Tuple3f pressTranslation;
  // The release of a paint drag: the frame ends the stroke (one undo step).
  bool end = false;
  // The eyedropper at a window point: the frame reads the colour under it. Armed (by the
  // panel's button), the next left press in the view is that point and paints nothing.
  bool eyedrop = false;
  bool eyedropArmed = false;
  WindowPoint eyedropAt = {0, 0};
  // Key Y: the frame puts the mirror plane through the surface point under this one.
  bool placeMirror = false;
  WindowPoint placeMirrorAt = {0, 0};

  // Whether the stroke is a click that paints one dab at the press's pick: no movement
  // since the press, outside the tree view (where a click selects).
  bool clickDab() const;
};

// A surface point under the mouse, in unit-cube coordinates, and whether the mouse
// was on the surface.
struct PickResult {
  double point[3];
  bool hit;
};

// Serves the pending pick with `p`, the pick at (g_PickX, g_PickY): makes its point the
// brush centre, stops the view manipulator's drag when it hit, clears the request and
// selects the leaf of `root` that holds the point (none when `root` is null or no leaf
// does). The pick of a press decides `stroke.drag`: a hit makes a paint drag and puts
// the view back as it was at the press (stroke.pressRotation, pressTranslation), a
// miss a view drag. Returns whether it hit.
bool servePick(StrokeRequest& stroke, const PickResult& p, CPaintNode* root);

// Whether a painting pass is pending; the request is cleared.
bool takePaintRequest();
