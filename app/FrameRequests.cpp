#include "app/FrameRequests.h"

#include "app/AppState.h"
#include "app/StrokePath.h"
#include "app/ViewManipulator.h"
#include "octree/CPaintNode.h"

bool servePickRequest(const PickFunction& pick, CPaintNode* root) {
  if (!g_PickPending) return false;
  const PickResult p = pick(g_PickX, g_PickY);
  for (int a = 0; a < 3; ++a) g_BrushCenter[a] = p.point[a];
  if (g_Drag == Drag::Undecided || g_Drag == Drag::Released) {
    // The pick of a press: on the surface the drag paints the path it made so far (a
    // click outside the tree view one dab), and whatever the view turned before this frame is
    // undone; beside it the drag only turns the view. A press already released ends here.
    const bool released = g_Drag == Drag::Released;
    g_Drag = p.hit ? Drag::Paint : Drag::View;
    if (p.hit) {
      ViewManipulator::cancelDrag();
      if (strokePathMoved() || (released && strokeIsClickDab())) g_PaintPending = true;
      if (released) g_StrokeEndPending = true;
    }
    if (released) g_Drag = Drag::None;
  } else if (p.hit) {
    ViewManipulator::clearHeldButtons();
  }
  g_PickPending = false;

  const LeafRef leaf =
      root != nullptr ? root->findLeaf(CVertex(p.point[0], p.point[1], p.point[2])) : LeafRef();
  g_Selection = Selection{leaf.node, leaf.ijk[0], leaf.ijk[1], leaf.ijk[2]};
  return p.hit;
}

void servePaintRequest(const StrokeFunction& stroke) {
  if (!g_PaintPending) return;
  stroke(g_BrushColor.r, g_BrushColor.g, g_BrushColor.b);
  g_PaintPending = false;
}
