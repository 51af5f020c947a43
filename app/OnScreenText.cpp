/*
 * Makes the font and the profiler entries once, then draws the text over the view in each call.
 * Until createTextResources has set g_Font, drawOnScreenText returns at once.
 */
#include "app/OnScreenText.h"

#include <GL/gl.h>

#include "app/BrushStatus.h"
#include "app/FrameRate.h"
#include "app/HelpPanel.h"
#include "app/OverlayGeometry.h"
#include "textures/CFont.h"
#include "textures/CProfiler.h"

CFont* g_Font = nullptr;
TextProfilerEntries g_TextProfilerEntries = {-1, -1, -1};

void createTextResources(const char* glyphSheet) {
  g_Font = new CFont(glyphSheet);
  CProfiler& profiler = CProfiler::instance();
  profiler.setFont(g_Font);
  g_TextProfilerEntries.fps = profiler.addVariable("FPS", &g_FrameRate.perSecond);
  g_TextProfilerEntries.draw = profiler.addTimer("draw", 0xffff00);
  g_TextProfilerEntries.commit = profiler.addTimer("commit", 0x00ff00);
}

// Saves nothing, so a caller that needs the old state must keep it.
void setOpaqueTextState() {
  glDisable(GL_BLEND);
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glColor3d(1, 1, 1);
}

void drawOnScreenText() {
  if (g_Font == nullptr) return;
  // This saves the enable flags only; the blend function set below stays after the pop.
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  beginScreenFrame();
  drawHelpPanel();
  drawFrameRate();
  drawBrushStatus();
  endScreenFrame();
  glPopAttrib();
}
