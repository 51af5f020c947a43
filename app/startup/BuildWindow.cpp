/*
 * Keeps the window answering while a long build occupies its thread. The constructor saves four of
 * the view manipulator's slots, installs its own and registers for progress reports; the reports
 * then drive everything. phase() and progress() lead to frame(), which polls events, throws if
 * key() has noted a cancel, and otherwise draws and swaps. The destructor puts the earlier watcher
 * and slots back.
 */
#include "app/startup/BuildWindow.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>

#include "app/Application.h"
#include "app/Globals.h"
#include "textures/CFont.h"
#include "vantor/SimpleUI/SimpleUI.h"
#include "vantor/System/Clock.h"
#include "zeph/Zeph.h"

namespace {

// The least time between two frames drawn from progress(); phase() does not wait for it.
constexpr uint32_t kFrameMilliseconds = 16;

// The slots are free functions, so they reach the window object through g_Application, which holds
// null outside its lifetime.
void buildRender() {
  if (g_Application->building != nullptr) g_Application->building->draw();
}
void buildKey(uint8_t key) {
  if (g_Application->building != nullptr) g_Application->building->key(key);
}
void ignoreButton(int32_t, int32_t, int32_t, int32_t) {}
void ignoreMotion(int32_t, int32_t) {}

// A rectangle of the screen frame, filled or as an outline.
void rectangle(double x0, double y0, double x1, double y1, bool filled) {
  glBegin(filled ? GL_QUADS : GL_LINE_LOOP);
  glVertex2d(x0, y0);
  glVertex2d(x1, y0);
  glVertex2d(x1, y1);
  glVertex2d(x0, y1);
  glEnd();
}

}  // namespace

// The initialisers copy the current slots before the body overwrites them; the destructor needs
// those copies.
BuildWindow::BuildWindow()
    : m_Owner(std::this_thread::get_id()),
      m_Started(Vantor::System::time()),
      m_Render(ViewManipulator::renderHandler),
      m_Key(ViewManipulator::keyDownHandler),
      m_Button(ViewManipulator::buttonHandler),
      m_Motion(ViewManipulator::motionHandler) {
  ViewManipulator::renderHandler = &buildRender;
  ViewManipulator::keyDownHandler = &buildKey;
  ViewManipulator::buttonHandler = &ignoreButton;
  ViewManipulator::motionHandler = &ignoreMotion;
  // This must be set before the first frame() below, whose event polling may already call
  // buildKey().
  g_Application->building = this;
  m_Previous = Vantor::System::Progress::watch(this);
  frame();
}

BuildWindow::~BuildWindow() {
  Vantor::System::Progress::watch(m_Previous);
  g_Application->building = nullptr;
  ViewManipulator::renderHandler = m_Render;
  ViewManipulator::keyDownHandler = m_Key;
  ViewManipulator::buttonHandler = m_Button;
  ViewManipulator::motionHandler = m_Motion;
}

void BuildWindow::phase(const char* name) {
  // Reports from other threads are dropped, because the GL context belongs to the thread that made
  // this object.
  if (std::this_thread::get_id() != m_Owner) return;
  m_Phase = name;
  m_Fraction = -1.0;
  frame();
}

void BuildWindow::progress(double fraction) {
  if (std::this_thread::get_id() != m_Owner) return;
  // A negative report keeps the last known fraction, so a percentage does not turn back into the
  // running block within a phase.
  if (fraction >= 0.0) m_Fraction = fraction;
  if (Vantor::System::time() - m_LastFrame < kFrameMilliseconds) return;
  frame();
}

// Only notes the wish: frame() throws after pollEvents() has returned, so the exception does not
// start inside an event callback.
void BuildWindow::key(uint8_t key) {
  if (key == 'q' || key == 27) m_Cancelled = true;
}

void BuildWindow::frame() {
  m_LastFrame = Vantor::System::time();
  Vantor::SimpleUI::pollEvents();
  if (m_Cancelled) throw BuildCancelled{};
  draw();
  Vantor::SimpleUI::swapBuffers();
}

void BuildWindow::draw() const {
  // The build's state: its framebuffer, program, attributes and matrices.
  GLint framebuffer = 0, program = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glUseProgramObjectARB(0);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  const double aspect = double(g_ScreenWidth) / double(g_ScreenHeight > 0 ? g_ScreenHeight : 1);
  // The screen frame has y from 0 at the top to 1 at the bottom and x from 0 to the aspect, so
  // lengths are the same in both directions.
  gluOrtho2D(0.0, aspect, 1.0, 0.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glViewport(0, 0, g_ScreenWidth, g_ScreenHeight);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_3D);
  glDisable(GL_CULL_FACE);
  glClearColor(0.16f, 0.17f, 0.19f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // The bar: filled to the phase's fraction, or a block running along it.
  const double x0 = 0.1 * aspect, x1 = 0.9 * aspect, y0 = 0.48, y1 = 0.52;
  glColor3d(0.35, 0.55, 0.85);
  if (m_Fraction >= 0.0) {
    rectangle(x0, y0, x0 + (x1 - x0) * m_Fraction, y1, true);
  } else {
    // t runs from 0 to 1 every 2 seconds. With an aspect of 1 the bar spans 0.1 to 0.9 and the
    // block is 0.12 wide; 500 ms after the start t is 0.25 and the block's left edge is at 0.1 +
    // 0.25 * 0.68 = 0.27.
    const double t = double((Vantor::System::time() - m_Started) % 2000) / 2000.0;
    const double w = 0.15 * (x1 - x0), left = x0 + t * (x1 - x0 - w);
    rectangle(left, y0, left + w, y1, true);
  }
  glColor3d(0.9, 0.9, 0.9);
  glLineWidth(2.0f);
  rectangle(x0, y0, x1, y1, false);

  // The phase and how far it has come, and the way out.
  if (g_Font != nullptr) {
    char line[160];
    if (m_Fraction >= 0.0) {
      // The cast cuts off, so 0.999 shows as 99 % and 100 % appears only at a full fraction.
      std::snprintf(line, sizeof line, "%s  %d %%", m_Phase.c_str(), int(m_Fraction * 100.0));
    } else {
      std::snprintf(line, sizeof line, "%s ...", m_Phase.c_str());
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPushMatrix();
    glTranslated(x0, 0.40, 0.0);
    glScaled(1.5, 1.5, 1.0);
    g_Font->drawText(0.0, 0.0, line);
    glPopMatrix();
    glColor3d(0.6, 0.6, 0.6);
    g_Font->drawText(x0, 0.56, "q or Escape cancels");
  }

  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
  // The program and the framebuffer binding are not part of the attribute stack and are restored
  // by hand.
  glUseProgramObjectARB(GLhandleARB(program));
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(framebuffer));
}
