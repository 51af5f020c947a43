/*
 * Creates the font and the profiler entries, then draws the parts of the on-screen text in turn
 * within one screen frame. The missing font is what makes drawing do nothing before the resources
 * are created.
 */
#include "app/text/OnScreenText.h"

#include <GL/gl.h>

#include "app/Globals.h"
#include "app/text/BrushStatus.h"
#include "app/text/KeyList.h"
#include "app/view/OverlayGeometry.h"
#include "textures/CFont.h"
#include "textures/CProfiler.h"

void createTextResources(OnScreenText& text, const char* glyphSheet) {
  g_Font = new CFont(glyphSheet);
  CProfiler& profiler = CProfiler::instance();
  profiler.setFont(g_Font);
  // The profiler is given the address of the rate, not its present value, so this object must stay
  // where it is.
  text.entries.fps = profiler.addVariable("FPS", &text.frameRate.perSecond);
  text.entries.draw = profiler.addTimer("draw", 0xffff00);
  text.entries.commit = profiler.addTimer("commit", 0x00ff00);
}

void drawOnScreenText(OnScreenText& text, const BrushOptions& brush) {
  if (g_Font == nullptr) return;
  // Saves only the enable flags; the blend function and the current colour stay as the text leaves
  // them.
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_DEPTH_TEST);
  // The screen frame turns y downwards: its rectangles are wound clockwise.
  glDisable(GL_CULL_FACE);
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  beginScreenFrame();
  // Comes first because it relies on the blending switched on above, which the frame rate's text
  // state turns off.
  drawHelpPanel(text.help);
  drawFrameRate(text.frameRate, text.rightInset);
  drawBrushStatus(brush, g_PaintTree != nullptr && g_PaintTree->paintMap().layers().count() > 0
                             ? formatLayerStatus(g_PaintTree->paintMap().layers())
                             : "");
  text.feedback.draw(text.rightInset);
  if (text.showKeys) drawKeyList();
  endScreenFrame();
  glPopAttrib();
}
