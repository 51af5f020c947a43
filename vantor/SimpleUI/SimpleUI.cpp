/*
 * Connects GLUT's callbacks to replaceable handler slots and keeps the little state that the slots
 * can ask for: window size, mouse position, modifiers, cursor and clock. init() registers the
 * callbacks, and loop() or pollEvents() then delivers events through them. Each idle call posts a
 * redisplay, whose onDisplay() animates, renders and swaps the buffers. The slots have to be
 * filled before init(), which already calls reshapeHandler.
 */
#include "vantor/SimpleUI/SimpleUI.h"

#include <GL/freeglut.h>

#include "vantor/SimpleUI/WindowProcess.h"
#include "vantor/System/Clock.h"
#include "zeph/ZephInit.h"

namespace Vantor {
namespace SimpleUI {

namespace {

int32_t s_Width = 0;
int32_t s_Height = 0;
// A separate flag marks the first frame, because 0 is a valid clock reading and could not stand
// for "not started".
bool s_ClockStarted = false;
uint32_t s_PreviousTime = 0;
int32_t s_KeyModifiers = 0, s_MouseX = 0, s_MouseY = 0;
bool s_PointerInside = false;
Cursor s_Cursor = Cursor::Arrow;

int32_t buttonCode(int button) {
  switch (button) {
    case GLUT_LEFT_BUTTON: return kLeftButton;
    case GLUT_MIDDLE_BUTTON: return kMiddleButton;
    case GLUT_RIGHT_BUTTON: return kRightButton;
    default: return 0;
  }
}

int32_t buttonFlags(int state) {
  switch (state) {
    case GLUT_DOWN: return kPressed;
    case GLUT_UP: return kReleased;
    default: return 0;
  }
}

// GLUT's modifiers as kShiftKey, kControlKey and kAltKey; none outside GLUT.
int32_t heldModifiers() {
  // GLUT_INIT_STATE may be queried before glutInit, while freeglut ends the process on
  // glutGetModifiers then. Tests that drive onKeyboard without a window depend on this order.
  if (glutGet(GLUT_INIT_STATE) == 0) return 0;
  const int held = glutGetModifiers();
  // A negative value is no modifier mask: -1 has every bit set and would read as Shift, Control
  // and Alt all held.
  if (held < 0) return 0;
  return ((held & GLUT_ACTIVE_SHIFT) ? kShiftKey : 0) |
         ((held & GLUT_ACTIVE_CTRL) ? kControlKey : 0) | ((held & GLUT_ACTIVE_ALT) ? kAltKey : 0);
}

}  // namespace

RenderHandler renderHandler = &Ignore::render;
KeyHandler keyDownHandler = &Ignore::key;
KeyHandler keyUpHandler = &Ignore::key;
ButtonHandler buttonHandler = &Ignore::button;
MotionHandler motionHandler = &Ignore::motion;
AnimateHandler animateHandler = &Ignore::animate;
ReshapeHandler reshapeHandler = &Ignore::reshape;

void init(int32_t width, int32_t height) {
  // GLUT gets an empty command line, not the program's own.
  static char s_Empty[] = "";
  static char* s_Argv[] = {s_Empty, nullptr};
  int argc = 1;
  glutInit(&argc, s_Argv);
  glutInitWindowSize(width, height);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  const int window = glutCreateWindow("Quiltmap");
  // Has to follow glutCreateWindow, which leaves the new window's context current; the call finds
  // its window through that context.
  markCurrentWindowWithProcess();

  glutMouseFunc(&onMouse);
  glutMotionFunc(&onMotion);
  glutPassiveMotionFunc(&onPassiveMotion);
  glutEntryFunc(&onEntry);
  glutKeyboardFunc(&onKeyboard);
  glutKeyboardUpFunc(&onKeyboardUp);
  glutDisplayFunc(&onDisplay);
  glutReshapeFunc(&onReshape);
  glutIdleFunc(&onIdle);

  glutSetWindow(window);
  // Calls the slot directly rather than onReshape, so windowWidth() and windowHeight() stay 0
  // until GLUT delivers a reshape. The extensions are not loaded yet when the handler runs here.
  reshapeHandler(width, height);
  zephInit();
  glEnable(GL_DEPTH_TEST);
}

void loop() { glutMainLoop(); }

void pollEvents() { glutMainLoopEvent(); }

void swapBuffers() { glutSwapBuffers(); }

int32_t windowWidth() { return s_Width; }
int32_t windowHeight() { return s_Height; }

void onDisplay() {
  advanceFrame(System::time());
  glutSwapBuffers();
}

void advanceFrame(uint32_t now) {
  if (!s_ClockStarted) {
    s_ClockStarted = true;
    s_PreviousTime = now;
  }
  // The unsigned difference stays right when the clock wraps.
  const float elapsed = static_cast<float>(now - s_PreviousTime);
  // On the first frame, or when two frames share a millisecond, the difference is 0: the frame is
  // rendered without animating and s_PreviousTime stays. Readings of 1000, 1000 and 1016 thus
  // animate once, by 16. Across the wrap, 4294967290 followed by 10 also gives 16.
  if (elapsed > 0) {
    animateHandler(static_cast<double>(now), elapsed);
    s_PreviousTime = now;
  }
  renderHandler();
}

void onReshape(int width, int height) {
  s_Width = width;
  s_Height = height;
  reshapeHandler(width, height);
}

int32_t keyModifiers() { return s_KeyModifiers; }
int32_t mouseX() { return s_MouseX; }
int32_t mouseY() { return s_MouseY; }
bool pointerInside() { return s_PointerInside; }

void setCursor(Cursor cursor) {
  // Returns before s_Cursor is changed, so a shape asked for while GLUT is not running is not
  // remembered as set, and the same request takes effect later.
  if (cursor == s_Cursor || glutGet(GLUT_INIT_STATE) == 0) return;
  s_Cursor = cursor;
  glutSetCursor(cursor == Cursor::Crosshair
                    ? GLUT_CURSOR_CROSSHAIR
                    : (cursor == Cursor::Turn ? GLUT_CURSOR_CYCLE : GLUT_CURSOR_INHERIT));
}

void onKeyboard(unsigned char key, int, int) {
  // Stored before the handler runs, so that keyModifiers() inside it describes this key press.
  s_KeyModifiers = heldModifiers();
  keyDownHandler(key);
}

void onKeyboardUp(unsigned char key, int, int) { keyUpHandler(key); }

void onMouse(int button, int state, int x, int y) {
  // The position is updated first, so a handler that reads mouseX() or mouseY() sees the place of
  // this event and not the one before.
  onPassiveMotion(x, y);
  buttonHandler(x, y, buttonCode(button), buttonFlags(state));
}

void onMotion(int x, int y) {
  onPassiveMotion(x, y);
  motionHandler(x, y);
}

void onPassiveMotion(int x, int y) {
  s_MouseX = x;
  s_MouseY = y;
  s_PointerInside = true;
}

void onEntry(int state) { s_PointerInside = state == GLUT_ENTERED; }

void onIdle() { glutPostRedisplay(); }

}  // namespace SimpleUI
}  // namespace Vantor
