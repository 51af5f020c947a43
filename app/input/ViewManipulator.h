#pragma once
// The mouse view manipulator between the window shell and the application: it turns
// (left button), zooms (middle button) and pans (right button) the view, resets it with
// the key r, forwards every event to the application's slots, and gives the view
// matrix each frame loads as the modelview. Process-wide, main thread only.

#include <cstdint>

#include "vantor/Math/Tuple.h"
#include "vantor/SimpleUI/SimpleUI.h"

namespace ViewManipulator {

// Held-button bits.
constexpr uint32_t kPan = 1;     // right button
constexpr uint32_t kRotate = 2;  // left button
constexpr uint32_t kZoom = 4;    // middle button

// The application's slots, filled before the shell's init. Each starts as a function
// that does nothing and must never be null; every event reaches them after the
// manipulator's own step.
extern Vantor::SimpleUI::RenderHandler renderHandler;
extern Vantor::SimpleUI::KeyHandler keyDownHandler;
extern Vantor::SimpleUI::KeyHandler keyUpHandler;
extern Vantor::SimpleUI::ButtonHandler buttonHandler;
extern Vantor::SimpleUI::MotionHandler motionHandler;
extern Vantor::SimpleUI::AnimateHandler animateHandler;
extern Vantor::SimpleUI::ReshapeHandler reshapeHandler;

// Puts the manipulator's seven steps below into the shell's slots.
void install();

// The steps. render, keyUp and animate only forward.
void render();
// r: no rotation, and the rotation centre one unit in front of the eye (translation :=
// (0, 0, -1) - centre), so the model is in view; every key is then forwarded.
void keyDown(uint8_t key);
void keyUp(uint8_t key);
// A press holds the button's bit and remembers (x, y) and the view; a release drops
// the bit.
void button(int32_t x, int32_t y, int32_t code, int32_t flags);
// Pans, then turns, then zooms by the movement since the last remembered position,
// for the held bits; each step remembers (x, y), so only the first held one moves.
// Zooming keeps the rotation centre between 0.1 (the near plane) and 100 units in
// front of the eye, so the model stays drawable and pans stay finite.
void motion(int32_t x, int32_t y);
void animate(double time, float elapsed);
void reshape(int32_t width, int32_t height);

// Drops every held button, so a drag in progress stops moving the view.
void clearHeldButtons();
uint32_t heldButtons();

// Read and write access to the view: the rotation quaternion (x, y, z, w), the position
// of the rotation centre relative to the eye, and the point the model turns about.
Vantor::Math::Tuple4f& rotation();
Vantor::Math::Tuple3f& translation();
Vantor::Math::Tuple3f& centre();

// M = T(translation) T(centre) R(rotation) T(-centre), stored row by row for column
// vectors: a model point p is shown at translation + centre + R (p - centre). R is the
// rotation matrix of the quaternion as it is, without normalisation.
Vantor::Math::Tuple16f viewMatrix();

// Makes the view matrix the modelview matrix of the current GL context.
void loadViewMatrix();

}  // namespace ViewManipulator
