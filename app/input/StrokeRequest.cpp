#include "app/input/StrokeRequest.h"

#include "app/Globals.h"
#include "app/input/ViewManipulator.h"
#include "octree/CPaintNode.h"

bool StrokeRequest::clickDab() const { return !path.moved() && !g_ShowTree; }

bool servePick(StrokeRequest& stroke, const PickResult& p, CPaintNode* root) {
  for (int a = 0; a < 3; ++a) g_BrushCenter[a] = p.point[a];
  if (stroke.drag == Drag::Undecided || stroke.drag == Drag::Released) {
    // The pick of a press: on the surface the drag paints the path it made so far (a
    // click outside the tree view one dab), and whatever the view turned before this
    // frame is undone; beside it the drag only turns the view. A press already released
    // ends here.
    const bool released = stroke.drag == Drag::Released;
    stroke.drag = p.hit ? Drag::Paint : Drag::View;
    if (p.hit) {
      ViewManipulator::clearHeldButtons();
      ViewManipulator::rotation() = stroke.pressRotation;
      ViewManipulator::translation() = stroke.pressTranslation;
      if (stroke.path.moved() || (released && stroke.clickDab())) g_PaintPending = true;
      if (released) stroke.end = true;
    }
    if (released) stroke.drag = Drag::None;
  } else if (p.hit) {
    ViewManipulator::clearHeldButtons();
  }
  g_PickPending = false;

  const LeafRef leaf =
      root != nullptr ? root->findLeaf(CVertex(p.point[0], p.point[1], p.point[2])) : LeafRef();
  g_Selection = Selection{leaf.node, leaf.ijk[0], leaf.ijk[1], leaf.ijk[2]};
  return p.hit;
}

bool takePaintRequest() {
  const bool pending = g_PaintPending;
  g_PaintPending = false;
  return pending;
}
