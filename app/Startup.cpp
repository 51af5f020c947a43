/*
 * Connects the handlers for drawing, keys and resizing, opens the window, sets the initial view
 * and enters the event loop.
 */
#include "app/Startup.h"

#include <GL/gl.h>

#include "app/AppState.h"
#include "app/Commands.h"
#include "app/ViewManipulator.h"
#include "vantor/SimpleUI/SimpleUI.h"

namespace {

void onReshape(int32_t width, int32_t height) {
  glViewport(0, 0, width, height);
  // The picking and text code take the window size from these globals, so they must change
  // together with the viewport.
  g_ScreenWidth = width;
  g_ScreenHeight = height;
}

void drawFrame() {
  ViewManipulator::loadViewMatrix();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace

void runStartup(const StartupOptions&) {
  // Handlers first, then the window (which loads the extensions).
  ViewManipulator::renderHandler = &drawFrame;
  ViewManipulator::keyDownHandler = &onKeyDown;
  ViewManipulator::reshapeHandler = &onReshape;
  ViewManipulator::install();
  Vantor::SimpleUI::init(g_ScreenWidth, g_ScreenHeight);

  // The initial view.
  ViewManipulator::rotation() = Vantor::Math::Tuple4f(-0.0006f, -0.9992f, -0.0349f, 0.0185f);
  ViewManipulator::translation() = Vantor::Math::Tuple3f(-0.479f, -0.408f, -2.263f);

  // The clear colour is GL state, so it is set after the window exists; drawFrame's glClear then
  // fills with it.
  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  Vantor::SimpleUI::loop();
}
