#include "app/input/MouseHandlers.h"

#include "app/Globals.h"
#include "app/input/ViewManipulator.h"
#include "vantor/SimpleUI/SimpleUI.h"

namespace {

bool picking() { return g_PaintMode || g_ShowTree; }

void requestPick(int32_t x, int32_t y) {
  g_PickPending = true;
  g_PickX = x;
  g_PickY = y;
}

}  // namespace

void onButton(StrokeRequest& stroke, int32_t x, int32_t y, int32_t button, int32_t flags) {
  g_LastButton = button;
  if (button != Vantor::SimpleUI::kLeftButton) return;
  if (flags == Vantor::SimpleUI::kPressed && stroke.eyedropArmed) {
    stroke.eyedropArmed = false;
    stroke.eyedrop = true;
    stroke.eyedropAt = WindowPoint{x, y};
    return;
  }
  if (flags == Vantor::SimpleUI::kPressed && picking()) {
    requestPick(x, y);
    stroke.drag = Drag::Undecided;
    stroke.path.begin(x, y);
    stroke.pressRotation = ViewManipulator::rotation();
    stroke.pressTranslation = ViewManipulator::translation();
  } else if (flags == Vantor::SimpleUI::kReleased) {
    if (stroke.drag == Drag::Undecided) {
      // Released before the press's pick was served: that frame decides the drag.
      stroke.drag = Drag::Released;
      return;
    }
    // The frame paints what is left of the path (a click outside the tree view, where
    // a click selects: one dab at the press's pick), then ends the stroke.
    if (stroke.drag == Drag::Paint) {
      if (stroke.clickDab()) g_PaintPending = true;
      stroke.end = true;
    }
    stroke.drag = Drag::None;
  }
}

void onMotion(StrokeRequest& stroke, int32_t x, int32_t y) {
  if (g_LastButton != Vantor::SimpleUI::kLeftButton || !picking()) return;
  if (stroke.drag == Drag::Paint) {
    requestPick(x, y);
    g_PaintPending = true;
    stroke.path.add(x, y);
  } else if (stroke.drag == Drag::Undecided) {
    // Before the press's pick is served the movement is only kept: a drag that turns
    // out to paint paints it, one that turns the view never does.
    stroke.path.add(x, y);
  }
}
