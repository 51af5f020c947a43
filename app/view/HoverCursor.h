#pragma once
// What the pointer shows in the normal view before a press: over the model in paint
// mode, the outline of the brush's footprint where a press would paint (drawn by the
// main program, SurfaceLook) and a cross hair; beside the model, or with paint mode
// off, the turning arrows, since a press there turns the view.
#include "app/view/PickPass.h"

class HoverCursor {
 public:
  // After the normal view drew the mesh (its depth in the depth buffer, the view's
  // matrices loaded): reads the surface point under the pointer, which the next
  // frame outlines (one frame behind the pointer at most), and sets the pointer's
  // shape. No outline outside paint mode or while the pointer is outside the window.
  void update(const SurfacePicker& picker);
  // Whether the outline shows and around which unit-cube point.
  bool shown() const { return m_Shown; }
  const double* centre() const { return m_Centre; }

 private:
  bool m_Shown = false;
  double m_Centre[3] = {0.0, 0.0, 0.0};
};
