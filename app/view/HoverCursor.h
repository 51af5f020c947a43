#pragma once
// What the pointer shows in the normal view before a press: over the model in paint
// mode, the outline of the brush's footprint where a press would paint (drawn by the
// main program, SurfaceLook) and a cross hair; beside the model, or with paint mode
// off, the turning arrows, since a press there turns the view.
#include "app/view/PickPass.h"

class HoverCursor {
 public:
  // At the start of a frame of the normal view: reads the surface point under the
  // pointer in the depth the last frame left (picker.pickDrawn), which this frame
  // outlines (one frame behind the pointer at most), and sets the pointer's shape. No
  // outline outside paint mode or while the pointer is outside the window.
  void update(const SurfacePicker& picker);
  // The tree view: no outline, the system's arrow.
  void hide();
  // Whether the outline shows and around which unit-cube point.
  bool shown() const { return m_Shown; }
  const double* centre() const { return m_Centre; }

 private:
  bool m_Shown = false;
  double m_Centre[3] = {0.0, 0.0, 0.0};
};
