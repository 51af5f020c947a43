/*
 * Drives the mouse and key steps of the view as the window would, a button press and then motions,
 * and compares the rotation, translation and view matrix that result with values worked out
 * separately in double. The view state and the handler slots are global, so the fixture puts them
 * back before each test and recording handlers note what is passed on to the application. Most
 * checks go through shown(), which applies the view matrix to a model point, so they test what is
 * seen and not only the stored numbers. The last test, outside the fixture, checks the translation
 * that frames a box in the window.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/input/ViewManipulator.h"
#include "app/view/ViewFraming.h"

namespace {

namespace VM = ViewManipulator;
namespace UI = Vantor::SimpleUI;
using Vantor::Math::Tuple3f;
using Vantor::Math::Tuple4f;

// The handler slots take plain functions, which can carry no state of their own, so the recorders
// write to these globals. SetUp empties them; without that, a test would also see the events of
// the one before.
std::string g_Keys;
std::vector<std::vector<int32_t>> g_Buttons;
std::vector<std::vector<int32_t>> g_Motions;

void recordKey(uint8_t key) { g_Keys += static_cast<char>(key); }
void recordButton(int32_t x, int32_t y, int32_t code, int32_t flags) {
  g_Buttons.push_back({x, y, code, flags});
}
void recordMotion(int32_t x, int32_t y) { g_Motions.push_back({x, y}); }

class ViewManipulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Keys.clear();
    g_Buttons.clear();
    g_Motions.clear();
    VM::keyDownHandler = &recordKey;
    VM::buttonHandler = &recordButton;
    VM::motionHandler = &recordMotion;
    // Drags are scaled by the window size, and one test below changes it to 800 x 600, so the size
    // is set again each time. A button left held by an earlier test would likewise make the next
    // motion act.
    VM::reshape(1024, 768);
    VM::clearHeldButtons();
    VM::rotation() = Tuple4f(0.0f, 0.0f, 0.0f, 1.0f);
    VM::translation() = Tuple3f(0.0f, 0.0f, 0.0f);
    VM::centre() = Tuple3f(0.0f, 0.0f, 0.0f);
  }
};

// v rotated by the unit quaternion q, by v + 2w (u x v) + 2 u x (u x v), in double.
std::vector<double> rotateByQuaternion(const std::vector<double>& q, const std::vector<double>& v) {
  const auto cross = [](const std::vector<double>& a, const std::vector<double>& b) {
    return std::vector<double>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                               a[0] * b[1] - a[1] * b[0]};
  };
  const std::vector<double> u{q[0], q[1], q[2]};
  // Quaternions are stored (x, y, z, w), so q[3] is w. A quarter turn about y, (0, 0.7071, 0,
  // 0.7071), takes (0, 0, 1) as follows: uv is (0.7071, 0, 0), uuv is (0, 0, -0.5), and the result
  // is (1, 0, 0).
  const std::vector<double> uv = cross(u, v);
  const std::vector<double> uuv = cross(u, uv);
  return {v[0] + 2 * q[3] * uv[0] + 2 * uuv[0], v[1] + 2 * q[3] * uv[1] + 2 * uuv[1],
          v[2] + 2 * q[3] * uv[2] + 2 * uuv[2]};
}

// Where the view matrix shows model point p, in eye space.
std::vector<double> shown(const std::vector<double>& p) {
  // The matrix is read row by row, with the translation in elements 3, 7 and 11. Reading it by
  // columns would apply the inverse turn.
  const Vantor::Math::Tuple16f m = VM::viewMatrix();
  std::vector<double> e(4, 0.0);
  for (int row = 0; row < 4; ++row)
    e[row] = m[row * 4 + 0] * p[0] + m[row * 4 + 1] * p[1] + m[row * 4 + 2] * p[2] + m[row * 4 + 3];
  // The view only turns and moves, so w stays 1 and no division is needed. An ASSERT cannot be
  // used here, as it returns without a value.
  EXPECT_NEAR(e[3], 1.0, 1e-6);
  return {e[0], e[1], e[2]};
}

void expectNear(const std::vector<double>& actual, const std::vector<double>& expected,
                double tolerance, const std::string& what) {
  // Stops before the loop could index past the shorter vector. It leaves only this helper; the
  // calling test goes on.
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t i = 0; i < actual.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], tolerance) << what << ", element " << i;
}

std::vector<double> values(const Tuple4f& t) { return {t[0], t[1], t[2], t[3]}; }
std::vector<double> values(const Tuple3f& t) { return {t[0], t[1], t[2]}; }

TEST_F(ViewManipulatorTest, DragsTurnZoomAndPanByTheWindowSize) {
  // A drag across the whole window turns by 3 radians, measured against the width for sideways
  // motion and the height for up and down: 100 pixels give 0.293, 64 pixels down give 0.25.
  const double turn = 300.0 / 1024;  // 3 x 100 / 1024
  const double tilt = 3.0 * 64 / 768;
  // Zoom and pan both grow with the distance, taken as 1 minus the z translation: 3.263 at -2.263
  // and 4 at -3. Ten pixels down move the model back by about 0.0478, and the divisor is the width
  // although the drag is vertical.
  const double zoom = 3.263 * 1.5 * 10 / 1024;
  // The factor is 1.5 here, so 64 pixels right of 1024 and 48 pixels up of 768 each move the model
  // by 0.09375. Window y grows downwards, so going from 400 to 352 raises the translation's y.
  const double pan = (3 + 1) * 0.375;
  struct Case {
    const char* what;
    std::vector<int32_t> pressed;   // button codes, pressed in order at (500, 400)
    std::vector<int32_t> released;  // released again before the drag
    std::vector<double> translation;
    int32_t toX, toY;
    std::vector<double> rotation;  // expected (x, y, z, w)
    std::vector<double> expectedTranslation;
  };
  // The quaternions hold the sine and cosine of half the angle: a turn of 0.293 gives y = 0.146
  // and w = 0.989. Where several buttons are held, the rows expect the pan to win over the turn
  // and the turn over the zoom.
  const Case cases[] = {
      {"left drag 100 right turns about the vertical axis",
       {UI::kLeftButton},
       {},
       {0, 0, -2},
       600,
       400,
       {0, std::sin(turn / 2), 0, std::cos(turn / 2)},
       {0, 0, -2}},
      {"left drag 64 down turns about the horizontal axis",
       {UI::kLeftButton},
       {},
       {0, 0, -2},
       500,
       464,
       {std::sin(tilt / 2), 0, 0, std::cos(tilt / 2)},
       {0, 0, -2}},
      {"middle drag 10 down from t.z = -2.263 moves away",
       {UI::kMiddleButton},
       {},
       {0.1, 0.2, -2.263},
       500,
       410,
       {0, 0, 0, 1},
       {0.1, 0.2, -2.263 - zoom}},
      {"right drag right and up pans with the mouse",
       {UI::kRightButton},
       {},
       {0.1, 0.2, -3},
       564,
       352,
       {0, 0, 0, 1},
       {0.1 + pan * 64 / 1024, 0.2 + pan * 48 / 768, -3}},
      {"right and left held: only the pan acts",
       {UI::kLeftButton, UI::kRightButton},
       {},
       {0.1, 0.2, -3},
       564,
       352,
       {0, 0, 0, 1},
       {0.1 + pan * 64 / 1024, 0.2 + pan * 48 / 768, -3}},
      {"left and middle held: only the turn acts",
       {UI::kMiddleButton, UI::kLeftButton},
       {},
       {0, 0, -2},
       600,
       400,
       {0, std::sin(turn / 2), 0, std::cos(turn / 2)},
       {0, 0, -2}},
      {"all three held: only the pan acts",
       {UI::kMiddleButton, UI::kLeftButton, UI::kRightButton},
       {},
       {0.1, 0.2, -3},
       564,
       352,
       {0, 0, 0, 1},
       {0.1 + pan * 64 / 1024, 0.2 + pan * 48 / 768, -3}},
      {"a released button no longer acts",
       {UI::kLeftButton, UI::kRightButton},
       {UI::kRightButton},
       {0, 0, -2},
       600,
       400,
       {0, std::sin(turn / 2), 0, std::cos(turn / 2)},
       {0, 0, -2}},
      {"other buttons hold nothing", {0}, {}, {0, 0, -2}, 600, 400, {0, 0, 0, 1}, {0, 0, -2}},
  };
  for (const Case& c : cases) {
    // Called again by hand for each row, because the framework runs it only once per test;
    // otherwise the buttons and rotation of one row would leak into the next.
    SetUp();
    VM::translation() = Tuple3f(c.translation[0], c.translation[1], c.translation[2]);
    for (const int32_t code : c.pressed) VM::button(500, 400, code, UI::kPressed);
    for (const int32_t code : c.released) VM::button(500, 400, code, UI::kReleased);
    VM::motion(c.toX, c.toY);
    expectNear(values(VM::rotation()), c.rotation, 1e-6, c.what);
    expectNear(values(VM::translation()), c.expectedTranslation, 1e-6, c.what);
  }
}

TEST_F(ViewManipulatorTest, LeftDragRightMovesTheVisibleFrontRight) {
  VM::centre() = Tuple3f(0.5f, 0.5f, 0.5f);
  VM::translation() = Tuple3f(0.0f, 0.0f, -2.0f);
  // The eye looks along -z: the model's front is its +z side.
  const std::vector<double> front{0.5, 0.5, 1.0};
  expectNear(shown(front), {0.5, 0.5, -1.0}, 1e-6, "before");
  VM::button(500, 400, UI::kLeftButton, UI::kPressed);
  VM::motion(600, 400);
  const double turn = 300.0 / 1024;
  // The front point lies 0.5 in front of the centre, which sits at z = -1.5 in eye space. Turned
  // by 0.293 about the vertical axis it moves to x = 0.644 and z = -1.021; a turn the wrong way
  // would give x = 0.356.
  expectNear(shown(front), {0.5 + 0.5 * std::sin(turn), 0.5, -1.5 + 0.5 * std::cos(turn)}, 1e-6,
             "after");
}

TEST_F(ViewManipulatorTest, RightDragMovesTheModelWithTheMouse) {
  VM::translation() = Tuple3f(0.0f, 0.0f, -2.0f);
  const std::vector<double> before = shown({0, 0, 0});
  VM::button(500, 400, UI::kRightButton, UI::kPressed);
  VM::motion(530, 380);  // right and up on screen
  const std::vector<double> after = shown({0, 0, 0});
  EXPECT_GT(after[0], before[0]);
  EXPECT_GT(after[1], before[1]);
  // With no turn in place a pan changes x and y alone, so the depth must be the same exactly, not
  // just nearly.
  EXPECT_DOUBLE_EQ(after[2], before[2]);
}

TEST_F(ViewManipulatorTest, NewTurnsApplyAfterTheEarlierOnes) {
  VM::button(500, 400, UI::kLeftButton, UI::kPressed);
  VM::motion(600, 400);
  // This motion differs from the one before only in y. The expected second turn is a pure tilt, so
  // each motion has to be measured from the last position and not from where the button went down.
  VM::motion(600, 464);
  const double turn = 300.0 / 1024, tilt = 3.0 * 64 / 768;
  const std::vector<double> first{0, std::sin(turn / 2), 0, std::cos(turn / 2)};
  const std::vector<double> second{std::sin(tilt / 2), 0, 0, std::cos(tilt / 2)};
  for (const std::vector<double>& p : {std::vector<double>{1, 0, 0}, std::vector<double>{0, 1, 0},
                                       std::vector<double>{0.3, -0.7, 0.2}}) {
    // The later turn is applied on the outside, about the eye's axes and not the model's already
    // turned ones. Turns about different axes do not commute, so the reverse order would fail.
    expectNear(shown(p), rotateByQuaternion(second, rotateByQuaternion(first, p)), 1e-6,
               "turned point");
  }
}

TEST_F(ViewManipulatorTest, ViewMatrixTurnsAboutTheCentreAndTranslates) {
  const double half = std::sqrt(0.5);
  const std::vector<std::vector<double>> quaternions = {
      {0, 0, 0, 1},
      {0, half, 0, half},
      {0.5, -0.5, 0.5, 0.5},
      {-0.0006, -0.9992, -0.0349, 0.0185},  // the start-up view, normalised below
  };
  const std::vector<double> t{-0.479, -0.408, -2.263};
  const std::vector<double> c{0.5, 0.5, 0.5};
  for (std::vector<double> q : quaternions) {
    const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // The formula for turning a point holds for unit quaternions only, and the rounded digits of
    // the last one are slightly off unit length.
    for (double& e : q) e /= length;
    VM::rotation() = Tuple4f(q[0], q[1], q[2], q[3]);
    VM::translation() = Tuple3f(t[0], t[1], t[2]);
    VM::centre() = Tuple3f(c[0], c[1], c[2]);
    for (const std::vector<double>& p :
         {std::vector<double>{0, 0, 0}, std::vector<double>{1, 0.25, 0.5},
          std::vector<double>{0.5, 0.5, 0.5}, std::vector<double>{0.1, 0.9, 0.7}}) {
      const std::vector<double> turned =
          rotateByQuaternion(q, {p[0] - c[0], p[1] - c[1], p[2] - c[2]});
      // The centre itself, (0.5, 0.5, 0.5), has no offset to turn and lands at (0.021, 0.092,
      // -1.763) under every rotation here.
      expectNear(shown(p),
                 {t[0] + c[0] + turned[0], t[1] + c[1] + turned[1], t[2] + c[2] + turned[2]}, 1e-5,
                 "view of a point");
    }
  }
}

TEST_F(ViewManipulatorTest, KeyRResetsTheViewAndEveryKeyIsForwarded) {
  VM::rotation() = Tuple4f(0.1f, 0.2f, 0.3f, 0.9f);
  VM::translation() = Tuple3f(-0.479f, -0.408f, -2.263f);
  VM::centre() = Tuple3f(0.5f, 0.5f, 0.5f);
  VM::keyDown('w');
  expectNear(values(VM::translation()), {-0.479, -0.408, -2.263}, 1e-6, "before r");
  VM::keyDown('r');
  EXPECT_EQ(VM::rotation(), Tuple4f(0.0f, 0.0f, 0.0f, 1.0f));
  // The new translation is minus the centre, with one more unit taken off z: -0.5 - 1 = -1.5. The
  // centre itself is kept.
  EXPECT_EQ(VM::translation(), Tuple3f(-0.5f, -0.5f, -1.5f));
  EXPECT_EQ(VM::centre(), Tuple3f(0.5f, 0.5f, 0.5f));
  VM::keyDown('s');
  VM::keyDown('a');
  VM::keyDown('d');
  VM::keyDown('R');
  EXPECT_EQ(g_Keys, "wrsadR");
  // The rotation centre one unit in front of the eye, unturned, in the middle of the
  // view: every corner of the unit cube lies beyond the near plane, and its far face
  // inside the 45-degree view.
  expectNear(shown({0.5, 0.5, 0.5}), {0, 0, -1}, 1e-6, "centre after r");
  const double tanHalf = std::tan(22.5 * M_PI / 180.0);
  for (int corner = 0; corner < 8; ++corner) {
    const double z = double((corner >> 2) & 1);
    // Bits 0, 1 and 2 of the corner number pick x, y and z. After the reset the faces z = 0 and z
    // = 1 lie at depths 1.5 and 0.5.
    const std::vector<double> e = shown({double(corner & 1), double((corner >> 1) & 1), z});
    EXPECT_LT(e[2], -0.1) << corner;
    // At depth 1.5 the view reaches 0.621 up and down, enough for the cube's 0.5. At depth 0.5 it
    // reaches only 0.207, so the near face sticks out and is not checked.
    if (z == 0) {
      EXPECT_LE(std::fabs(e[1]), -e[2] * tanHalf) << corner;
    }
  }
}

TEST_F(ViewManipulatorTest, ZoomKeepsTheCentreDrawableAndRRestoresTheView) {
  VM::centre() = Tuple3f(0.5f, 0.5f, 0.5f);
  VM::translation() = Tuple3f(-0.479f, -0.408f, -2.263f);
  // Long drags down move the model away without end; the centre stops 100 units off.
  VM::button(500, 0, UI::kMiddleButton, UI::kPressed);
  for (int drag = 0; drag < 200; ++drag) {
    VM::motion(500, 767);
    // Pressing again at the top starts the next drag from there; without it the following motion
    // to the same place would have no length and zoom nothing.
    VM::button(500, 0, UI::kMiddleButton, UI::kPressed);
  }
  // The tolerance is wider than elsewhere because neighbouring floats near 100 are about 0.000008
  // apart.
  expectNear(shown({0.5, 0.5, 0.5}), {-0.479 + 0.5, -0.408 + 0.5, -100}, 1e-4, "farthest");
  // A pan from there stays finite.
  VM::button(500, 0, UI::kMiddleButton, UI::kReleased);
  VM::button(0, 0, UI::kRightButton, UI::kPressed);
  VM::motion(1023, 767);
  VM::button(0, 0, UI::kRightButton, UI::kReleased);
  for (int a = 0; a < 3; ++a) EXPECT_TRUE(std::isfinite(VM::translation()[a])) << a;

  // Long drags up bring it no nearer than the near plane.
  VM::button(500, 767, UI::kMiddleButton, UI::kPressed);
  for (int drag = 0; drag < 200; ++drag) {
    VM::motion(500, 0);
    VM::button(500, 767, UI::kMiddleButton, UI::kPressed);
  }
  // Only the depth is compared, since the pan before has moved the centre sideways.
  EXPECT_NEAR(shown({0.5, 0.5, 0.5})[2], -0.1, 1e-6);
  VM::keyDown('r');
  expectNear(shown({0.5, 0.5, 0.5}), {0, 0, -1}, 1e-6, "after r");
}

TEST_F(ViewManipulatorTest, ButtonsAndMotionReachTheApplicationAfterTheirStep) {
  VM::button(10, 20, UI::kLeftButton, UI::kPressed);
  EXPECT_EQ(VM::heldButtons(), VM::kRotate);
  VM::button(10, 20, UI::kRightButton, UI::kPressed);
  VM::button(10, 20, UI::kMiddleButton, UI::kPressed);
  EXPECT_EQ(VM::heldButtons(), VM::kRotate | VM::kPan | VM::kZoom);
  VM::button(11, 21, UI::kRightButton, UI::kReleased);
  EXPECT_EQ(VM::heldButtons(), VM::kRotate | VM::kZoom);
  VM::clearHeldButtons();
  EXPECT_EQ(VM::heldButtons(), 0u);
  // With no button held the motion must leave the view alone but still reach the application's
  // handler.
  VM::motion(30, 40);
  EXPECT_EQ(VM::rotation(), Tuple4f(0.0f, 0.0f, 0.0f, 1.0f));
  // Each row is x, y, button code and flags: left, right and middle arrive as 1, 4 and 2, a press
  // as 1 and a release as 2.
  EXPECT_EQ(g_Buttons, (std::vector<std::vector<int32_t>>{
                           {10, 20, 1, 1}, {10, 20, 4, 1}, {10, 20, 2, 1}, {11, 21, 4, 2}}));
  EXPECT_EQ(g_Motions, (std::vector<std::vector<int32_t>>{{30, 40}}));
}

TEST_F(ViewManipulatorTest, InstallFillsTheShellSlotsWithTheSteps) {
  VM::install();
  UI::keyDownHandler('r');
  UI::buttonHandler(1, 2, UI::kLeftButton, UI::kPressed);
  UI::motionHandler(3, 4);
  EXPECT_EQ(g_Keys, "r");
  // The centre is at the origin here, so the reset leaves just the one unit of distance. The
  // motion after it, with the left button held, turns the view and does not move it.
  EXPECT_EQ(VM::translation(), Tuple3f(0.0f, 0.0f, -1.0f));
  EXPECT_EQ(g_Buttons.size(), 1u);
  EXPECT_EQ(g_Motions.size(), 1u);
  UI::reshapeHandler(800, 600);
  VM::button(0, 0, UI::kRightButton, UI::kPressed);
  VM::motion(80, 0);
  // The left button is still held from above, yet the pan acts. The result, 0.075, also shows that
  // the new size arrived through the slot: with the old width of 1024 it would be 0.0586.
  EXPECT_NEAR(VM::translation()[0], (1 + 1) * 0.375 * 80 / 800, 1e-6);
}

}  // namespace

namespace {

// Key v: whatever the box's proportions and the view's turn, the framed box sits in the
// middle of the window, its nearest face filling two thirds of the tighter direction
// and nothing of it outside that.
TEST(ViewFraming, TheFramedBoxFillsTwoThirdsOfTheWindow) {
  const double aspect = 1024.0 / 768.0, tanHalf = std::tan(22.5 * M_PI / 180.0);
  const struct {
    MeshBox box;
    Tuple4f rotation;
  } kCases[] = {
      {MeshBox{{0, 0, 0}, {1, 1, 1}}, Tuple4f(0, 0, 0, 1)},
      {MeshBox{{0.2, 0.45, 0.1}, {0.3, 0.55, 0.9}}, Tuple4f(0, 0, 0, 1)},  // a thin rod
      {MeshBox{{0.0, 0.4, 0.4}, {1.0, 0.6, 0.6}}, Tuple4f(0, 0, 0, 1)},    // a wide one
      {MeshBox{{-3, 2, 5}, {-1, 2.5, 9}}, Tuple4f(-0.0006f, -0.9992f, -0.0349f, 0.0185f)},
  };
  for (const auto& c : kCases) {
    VM::rotation() = c.rotation;
    VM::centre() = Tuple3f(0.5f, 0.5f, 0.5f);
    // The rotation and centre are set first because framingTranslation is given neither of them as
    // an argument.
    VM::translation() = framingTranslation(c.box, aspect, 2.0 / 3.0);
    const Vantor::Math::Tuple16f m = VM::viewMatrix();
    double reach[2] = {0, 0}, sum[2] = {0, 0};
    for (int corner = 0; corner < 8; ++corner) {
      const double p[3] = {(corner & 1) ? c.box.hi[0] : c.box.lo[0],
                           (corner & 2) ? c.box.hi[1] : c.box.lo[1],
                           (corner & 4) ? c.box.hi[2] : c.box.lo[2]};
      double e[3];
      for (int row = 0; row < 3; ++row)
        e[row] = m[row * 4] * p[0] + m[row * 4 + 1] * p[1] + m[row * 4 + 2] * p[2] + m[row * 4 + 3];
      // A corner at or behind the eye would make the divisions below meaningless, by zero or with
      // the sign turned round.
      ASSERT_LT(e[2], 0.0);
      // Window fractions of the half width and half height.
      const double f[2] = {e[0] / (-e[2] * tanHalf * aspect), e[1] / (-e[2] * tanHalf)};
      for (int a = 0; a < 2; ++a) {
        reach[a] = std::max(reach[a], std::fabs(f[a]));
        sum[a] += f[a];
      }
    }
    // The two bounds enclose the requested 2/3, taking the larger reach of the two directions.
    EXPECT_LT(std::max(reach[0], reach[1]), 0.7);
    EXPECT_GT(std::max(reach[0], reach[1]), 0.6);
    // The mean over the eight corners need only be near the middle: in perspective the nearer
    // corners of a turned box spread further than the far ones.
    EXPECT_NEAR(sum[0] / 8, 0.0, 0.1);
    EXPECT_NEAR(sum[1] / 8, 0.0, 0.1);
  }
}

}  // namespace
