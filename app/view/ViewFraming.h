#pragma once
// Views the keys o and v put back or make: the view as the manipulator holds it, and
// the view that frames the model.
#include "mesh/MeshBox.h"
#include "vantor/Math/Tuple.h"

// The rotation, translation and rotation centre of the view manipulator.
struct SavedView {
  Vantor::Math::Tuple4f rotation;
  Vantor::Math::Tuple3f translation, centre;
};

// The manipulator's view now, and the manipulator set to `view`.
SavedView currentView();
void restoreView(const SavedView& view);

// The translation that shows `box` (in the coordinates the model is drawn in) with the
// manipulator's rotation and centre in the middle of a window of aspect `aspect`
// (width / height) under the 45-degree vertical field of view: the box's nearest corner
// at the distance where the box's extent across the view takes `fill` of the window in
// its tighter direction.
Vantor::Math::Tuple3f framingTranslation(const MeshBox& box, double aspect, double fill);
