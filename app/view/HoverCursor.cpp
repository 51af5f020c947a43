/*
 * Turns the depth the last frame left under the pointer into the brush outline's centre and the
 * pointer's shape.
 */
#include "app/view/HoverCursor.h"

#include "app/Globals.h"
#include "vantor/SimpleUI/SimpleUI.h"

void HoverCursor::hide() {
  m_Shown = false;
  Vantor::SimpleUI::setCursor(Vantor::SimpleUI::Cursor::Arrow);
}

void HoverCursor::update(const SurfacePicker& picker) {
  namespace UI = Vantor::SimpleUI;
  m_Shown = false;
  if (!g_PaintMode) {
    UI::setCursor(UI::Cursor::Turn);
    return;
  }
  if (!UI::pointerInside()) return;
  const PickResult p = picker.pickDrawn(UI::mouseX(), UI::mouseY());
  m_Shown = p.hit;
  // A miss gives the zero point, so the centre means something only while m_Shown is true.
  for (int a = 0; a < 3; ++a) m_Centre[a] = p.point[a];
  UI::setCursor(p.hit ? UI::Cursor::Crosshair : UI::Cursor::Turn);
}
