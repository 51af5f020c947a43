#include "app/MouseHandlers.h"

#include "app/AppState.h"
#include "app/StrokePath.h"
#include "vantor/SimpleUI/SimpleUI.h"

namespace {

bool picking() { return g_PaintMode || g_ShowTree; }

void requestPick(int32_t x, int32_t y) {
  g_PickPending = true;
  g_PickX = x;
  g_PickY = y;
}

}  // namespace

void onButton(int32_t x, int32_t y, int32_t button, int32_t flags) {
  g_LastButton = button;
  if (button != Vantor::SimpleUI::kLeftButton) return;
  if (flags == Vantor::SimpleUI::kPressed && picking()) {
    requestPick(x, y);
    g_Drag = Drag::Undecided;
    beginStrokePath(x, y);
  } else if (flags == Vantor::SimpleUI::kReleased) {
    if (g_Drag == Drag::Undecided) {
      // Released before the press's pick was served: that frame decides the drag.
      g_Drag = Drag::Released;
      return;
    }
    // The frame paints what is left of the path (a click outside the tree view, where
    // a click selects: one dab at the press's pick), then ends the stroke.
    if (g_Drag == Drag::Paint) {
      if (strokeIsClickDab()) g_PaintPending = true;
      g_StrokeEndPending = true;
    }
    g_Drag = Drag::None;
  }
}

void onMotion(int32_t x, int32_t y) {
  if (g_LastButton != Vantor::SimpleUI::kLeftButton || !picking()) return;
  if (g_Drag == Drag::Paint) {
    requestPick(x, y);
    g_PaintPending = true;
    addStrokePoint(x, y);
  } else if (g_Drag == Drag::Undecided) {
    // Before the press's pick is served the movement is only kept: a drag that turns
    // out to paint paints it, one that turns the view never does.
    addStrokePoint(x, y);
  }
}
