#pragma once
// The window shell over GLUT: one double-buffered RGB window with depth, seven handler
// slots fed by the GLUT callbacks with the system's own button codes, the time between
// frames, and continuous redraw. Process-wide, main thread only.

#include <cstdint>

namespace Vantor {
namespace SimpleUI {

// Button codes; any other button is 0.
constexpr int32_t kLeftButton = 1;
constexpr int32_t kMiddleButton = 2;
constexpr int32_t kRightButton = 4;

// Button flags; 0 when the event is neither.
constexpr int32_t kPressed = 1;
constexpr int32_t kReleased = 2;

// Modifier bits of keyModifiers.
constexpr int32_t kShiftKey = 1;
constexpr int32_t kControlKey = 2;
constexpr int32_t kAltKey = 4;

using RenderHandler = void (*)();
using KeyHandler = void (*)(uint8_t key);
// Window pixels with the origin at the top left, a button code and its flags.
using ButtonHandler = void (*)(int32_t x, int32_t y, int32_t button, int32_t flags);
using MotionHandler = void (*)(int32_t x, int32_t y);
// The millisecond clock of the frame and the milliseconds since the previous call.
using AnimateHandler = void (*)(double time, float elapsed);
using ReshapeHandler = void (*)(int32_t width, int32_t height);

// Handlers that do nothing: what every slot (here and in the layers above) starts as.
namespace Ignore {
inline void render() {}
inline void key(uint8_t) {}
inline void button(int32_t, int32_t, int32_t, int32_t) {}
inline void motion(int32_t, int32_t) {}
inline void animate(double, float) {}
inline void reshape(int32_t, int32_t) {}
}  // namespace Ignore

// The slots. Each starts as a function that does nothing and must never be null.
extern RenderHandler renderHandler;
extern KeyHandler keyDownHandler;
extern KeyHandler keyUpHandler;
extern ButtonHandler buttonHandler;
extern MotionHandler motionHandler;
extern AnimateHandler animateHandler;
extern ReshapeHandler reshapeHandler;

// Opens the window "Quiltmap" of width x height pixels and makes its context current,
// marks it with the process id (_NET_WM_PID) and the host, registers the callbacks, calls
// reshapeHandler(width, height) once, loads the OpenGL extensions (zephInit, which ends the process
// when a required one is missing) and enables the depth test. Called once, after the slots are
// filled. GLUT ends the process when no display can be opened.
void init(int32_t width, int32_t height);

// Enters the GLUT event loop, which calls the slots from now on; does not return while
// the window is open.
void loop();

// Handles the window's pending events through the slots and returns (for work that
// runs outside loop()); GLUT must run.
void pollEvents();
// Shows the frame drawn into the back buffer.
void swapBuffers();

// The modifier keys held at the last key press (0 when GLUT does not run); valid
// inside keyDownHandler and after it.
int32_t keyModifiers();
// The last mouse position seen, by a button, a drag or a move without a button, in
// window pixels (origin top-left); (0, 0) before any.
int32_t mouseX();
int32_t mouseY();

// Whether the pointer is over the window: since the last move seen in it and until it
// leaves (false before any move).
bool pointerInside();

// The pointer's shape over the window: the system's arrow, a cross hair (a press
// paints), or the turning arrows (a press turns the view).
enum class Cursor { Arrow, Crosshair, Turn };
// Sets the shape when it differs from the last one set; nothing when GLUT does not run.
void setCursor(Cursor cursor);

// The size of the last reshape (0 x 0 before the first).
int32_t windowWidth();
int32_t windowHeight();

// The GLUT callbacks, public so that tests can drive them without a window.
// onDisplay runs advanceFrame with the millisecond clock, then swaps the buffers.
void onDisplay();
// One frame at clock reading `now` (milliseconds, wrapping at 2^32): the first call only
// starts the clock; later calls give animateHandler the time elapsed since the previous
// animate call when it is positive. Then renderHandler.
void advanceFrame(uint32_t now);
void onReshape(int width, int height);
void onKeyboard(unsigned char key, int x, int y);
void onKeyboardUp(unsigned char key, int x, int y);
// Takes GLUT's button (GLUT_LEFT_BUTTON, ...) and state (GLUT_DOWN, GLUT_UP).
void onMouse(int button, int state, int x, int y);
void onMotion(int x, int y);
// A move without a button: only remembered, reaches no slot.
void onPassiveMotion(int x, int y);
// The pointer entered (GLUT_ENTERED) or left (GLUT_LEFT) the window.
void onEntry(int state);
// Posts a redisplay, so frames follow each other without pause.
void onIdle();

}  // namespace SimpleUI
}  // namespace Vantor
