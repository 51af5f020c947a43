#include "app/input/ViewManipulator.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace ViewManipulator {

using Vantor::Math::Tuple16f;
using Vantor::Math::Tuple3f;
using Vantor::Math::Tuple4f;

namespace {

constexpr float kResetDistance = 1.0f;
// The distances of the rotation centre in front of the eye that zooming keeps: no
// nearer than the near plane of the projection, and far enough inside the far plane
// that the whole unit cube around the centre is still drawn.
constexpr float kNearestDistance = 0.1f;
constexpr float kFarthestDistance = 100.0f;

Tuple4f s_Rotation(0.0f, 0.0f, 0.0f, 1.0f);
Tuple3f s_Translation(0.0f, 0.0f, 0.0f);
Tuple3f s_Centre(0.0f, 0.0f, 0.0f);
int32_t s_Width = 0;
int32_t s_Height = 0;
int32_t s_LastX = 0;
int32_t s_LastY = 0;
uint32_t s_Held = 0;
// The view at the last button press.

uint32_t heldBit(int32_t code) {
  switch (code) {
    case Vantor::SimpleUI::kLeftButton: return kRotate;
    case Vantor::SimpleUI::kMiddleButton: return kZoom;
    case Vantor::SimpleUI::kRightButton: return kPan;
    default: return 0;
  }
}

// Rotation by `angle` radians about `axis` (not zero).
Tuple4f fromAxisAngle(const Tuple3f& axis, float angle) {
  const Tuple3f unit = Vantor::Math::normalize(axis) * std::sin(angle / 2);
  return Tuple4f(unit[0], unit[1], unit[2], std::cos(angle / 2));
}

// p * q: the rotation q followed by p.
Tuple4f product(const Tuple4f& p, const Tuple4f& q) {
  return Tuple4f(p[3] * q[0] + p[0] * q[3] + p[1] * q[2] - p[2] * q[1],
                 p[3] * q[1] - p[0] * q[2] + p[1] * q[3] + p[2] * q[0],
                 p[3] * q[2] + p[0] * q[1] - p[1] * q[0] + p[2] * q[3],
                 p[3] * q[3] - p[0] * q[0] - p[1] * q[1] - p[2] * q[2]);
}

Tuple16f rotationMatrix(const Tuple4f& q) {
  const float x = q[0], y = q[1], z = q[2], w = q[3];
  return Tuple16f(1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w), 0,
                  2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w), 0,
                  2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y), 0, 0, 0, 0, 1);
}

Tuple16f translationMatrix(const Tuple3f& v) {
  return Tuple16f(1, 0, 0, v[0], 0, 1, 0, v[1], 0, 0, 1, v[2], 0, 0, 0, 1);
}

Tuple16f multiply(const Tuple16f& a, const Tuple16f& b) {
  Tuple16f m;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col)
      for (int k = 0; k < 4; ++k) m[row * 4 + col] += a[row * 4 + k] * b[k * 4 + col];
  return m;
}

void pan(int32_t x, int32_t y) {
  const float s = (std::fabs(s_Translation[2]) + 1) * 0.375f;
  s_Translation[0] += s * float(x - s_LastX) / float(s_Width);
  s_Translation[1] -= s * float(y - s_LastY) / float(s_Height);
  s_LastX = x;
  s_LastY = y;
}

void rotate(int32_t x, int32_t y) {
  const float a = 3.0f * float(x - s_LastX) / float(s_Width);
  const float b = 3.0f * float(y - s_LastY) / float(s_Height);
  s_LastX = x;
  s_LastY = y;
  const Tuple4f q = a * a + b * b > 1e-10f
                        ? fromAxisAngle(Tuple3f(b, a, 0.0f), std::sqrt(a * a + b * b))
                        : Tuple4f(0.0f, 0.0f, 0.0f, 1.0f);
  s_Rotation = product(q, s_Rotation);
}

void zoom(int32_t x, int32_t y) {
  // Scaled by the window width, not its height.
  const float z = s_Translation[2] -
                  (std::fabs(s_Translation[2]) + 1) * 1.5f * float(y - s_LastY) / float(s_Width);
  // The centre shows at depth translation.z + centre.z in eye space.
  s_Translation[2] =
      std::clamp(z, -kFarthestDistance - s_Centre[2], -kNearestDistance - s_Centre[2]);
  s_LastX = x;
  s_LastY = y;
}

}  // namespace

Vantor::SimpleUI::RenderHandler renderHandler = &Vantor::SimpleUI::Ignore::render;
Vantor::SimpleUI::KeyHandler keyDownHandler = &Vantor::SimpleUI::Ignore::key;
Vantor::SimpleUI::KeyHandler keyUpHandler = &Vantor::SimpleUI::Ignore::key;
Vantor::SimpleUI::ButtonHandler buttonHandler = &Vantor::SimpleUI::Ignore::button;
Vantor::SimpleUI::MotionHandler motionHandler = &Vantor::SimpleUI::Ignore::motion;
Vantor::SimpleUI::AnimateHandler animateHandler = &Vantor::SimpleUI::Ignore::animate;
Vantor::SimpleUI::ReshapeHandler reshapeHandler = &Vantor::SimpleUI::Ignore::reshape;

void install() {
  Vantor::SimpleUI::renderHandler = &render;
  Vantor::SimpleUI::keyDownHandler = &keyDown;
  Vantor::SimpleUI::keyUpHandler = &keyUp;
  Vantor::SimpleUI::buttonHandler = &button;
  Vantor::SimpleUI::motionHandler = &motion;
  Vantor::SimpleUI::animateHandler = &animate;
  Vantor::SimpleUI::reshapeHandler = &reshape;
}

void render() { renderHandler(); }

void keyDown(uint8_t key) {
  if (key == 'r') {
    // The rotation centre shows at translation + centre: one unit in front of the eye.
    s_Translation = Tuple3f(-s_Centre[0], -s_Centre[1], -kResetDistance - s_Centre[2]);
    s_Rotation = Tuple4f(0.0f, 0.0f, 0.0f, 1.0f);
  }
  keyDownHandler(key);
}

void keyUp(uint8_t key) { keyUpHandler(key); }

void button(int32_t x, int32_t y, int32_t code, int32_t flags) {
  if (flags == Vantor::SimpleUI::kPressed) {
    s_Held |= heldBit(code);
    s_LastX = x;
    s_LastY = y;
  } else if (flags == Vantor::SimpleUI::kReleased) {
    s_Held &= ~heldBit(code);
  }
  buttonHandler(x, y, code, flags);
}

void motion(int32_t x, int32_t y) {
  // A window without area (no reshape yet) would divide by zero and spoil the view.
  if (s_Width > 0 && s_Height > 0) {
    if (s_Held & kPan) pan(x, y);
    if (s_Held & kRotate) rotate(x, y);
    if (s_Held & kZoom) zoom(x, y);
  }
  motionHandler(x, y);
}

void animate(double time, float elapsed) { animateHandler(time, elapsed); }

void reshape(int32_t width, int32_t height) {
  s_Width = width;
  s_Height = height;
  reshapeHandler(width, height);
}

void clearHeldButtons() { s_Held = 0; }

uint32_t heldButtons() { return s_Held; }

Tuple4f& rotation() { return s_Rotation; }
Tuple3f& translation() { return s_Translation; }
Tuple3f& centre() { return s_Centre; }

Tuple16f viewMatrix() {
  const Tuple3f back(-s_Centre[0], -s_Centre[1], -s_Centre[2]);
  return multiply(multiply(multiply(translationMatrix(s_Translation), translationMatrix(s_Centre)),
                           rotationMatrix(s_Rotation)),
                  translationMatrix(back));
}

void loadViewMatrix() {
  const Tuple16f m = viewMatrix();
  // GL takes the matrix column by column.
  GLfloat columns[16];
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) columns[col * 4 + row] = m[row * 4 + col];
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glMultMatrixf(columns);
}

}  // namespace ViewManipulator
