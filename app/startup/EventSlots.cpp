/*
 * Connects the view manipulator's slots to the application through small free functions. Each
 * handler that needs the application looks up g_Application when the event arrives, not when it is
 * installed.
 */
#include "app/startup/EventSlots.h"

#include <GL/gl.h>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/commands/Commands.h"
#include "app/input/MouseHandlers.h"
#include "app/input/ViewManipulator.h"
#include "app/view/Frame.h"

namespace {

void render() { drawFrame(*g_Application); }
void keyDown(uint8_t key) { onKeyDown(*g_Application, key); }
void button(int32_t x, int32_t y, int32_t code, int32_t flags) {
  onButton(g_Application->stroke, x, y, code, flags);
}
void motion(int32_t x, int32_t y) { onMotion(g_Application->stroke, x, y); }

void reshape(int32_t width, int32_t height) {
  // GL does not resize the viewport by itself; the stored size is also what BuildWindow::draw()
  // uses.
  glViewport(0, 0, width, height);
  g_ScreenWidth = width;
  g_ScreenHeight = height;
}

}  // namespace

void installApplicationHandlers() {
  ViewManipulator::renderHandler = &render;
  ViewManipulator::keyDownHandler = &keyDown;
  ViewManipulator::buttonHandler = &button;
  ViewManipulator::motionHandler = &motion;
  ViewManipulator::reshapeHandler = &reshape;
}
