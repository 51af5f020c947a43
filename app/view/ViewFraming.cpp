#include "app/view/ViewFraming.h"

#include <algorithm>
#include <cmath>

#include "app/input/ViewManipulator.h"

using Vantor::Math::Tuple3f;

SavedView currentView() {
  return SavedView{ViewManipulator::rotation(), ViewManipulator::translation(),
                   ViewManipulator::centre()};
}

void restoreView(const SavedView& view) {
  ViewManipulator::rotation() = view.rotation;
  ViewManipulator::translation() = view.translation;
  ViewManipulator::centre() = view.centre;
}

Tuple3f framingTranslation(const MeshBox& box, double aspect, double fill) {
  // The box's corners in the eye's axes with no translation: the view matrix of a zero
  // translation (the rotation about the centre), applied by rows.
  const Tuple3f kept = ViewManipulator::translation();
  ViewManipulator::translation() = Tuple3f(0.0f, 0.0f, 0.0f);
  const Vantor::Math::Tuple16f m = ViewManipulator::viewMatrix();
  ViewManipulator::translation() = kept;
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  for (int corner = 0; corner < 8; ++corner) {
    const double p[3] = {(corner & 1) ? box.hi[0] : box.lo[0], (corner & 2) ? box.hi[1] : box.lo[1],
                         (corner & 4) ? box.hi[2] : box.lo[2]};
    for (int row = 0; row < 3; ++row) {
      const double e =
          m[row * 4] * p[0] + m[row * 4 + 1] * p[1] + m[row * 4 + 2] * p[2] + m[row * 4 + 3];
      lo[row] = std::min(lo[row], e);
      hi[row] = std::max(hi[row], e);
    }
  }
  // The half extents take `fill` of the half view at the distance of the nearest face.
  const double tanHalf = std::tan(22.5 * M_PI / 180.0) * fill;
  const double distance =
      std::max({0.5 * (hi[1] - lo[1]) / tanHalf, 0.5 * (hi[0] - lo[0]) / (tanHalf * aspect), 1e-3});
  return Tuple3f(float(-0.5 * (lo[0] + hi[0])), float(-0.5 * (lo[1] + hi[1])),
                 float(-distance - hi[2]));
}
