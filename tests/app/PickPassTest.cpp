// The pick pass on a live GL context: a square at z = 0 seen from 2 units away,
// picked by window pixel and compared with the unprojection worked out by hand.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/Globals.h"
#include "app/input/ViewManipulator.h"
#include "app/view/PickPass.h"
#include "tests/support/GlContext.h"

namespace {

namespace VM = ViewManipulator;
constexpr int kSize = 64;                           // the test window
constexpr double kHalfHeight = 0.8284271247461900;  // 2 tan(22.5 degrees): at distance 2

void drawNothing() {}

void drawSquare() {
  glBegin(GL_QUADS);
  glVertex3d(-0.5, -0.5, 0.0);
  glVertex3d(0.5, -0.5, 0.0);
  glVertex3d(0.5, 0.5, 0.0);
  glVertex3d(-0.5, 0.5, 0.0);
  glEnd();
}

// Where pixel (x, y) of the window unprojects on the plane z = 0 (gluUnProject takes
// the pixel corner; rows count from the bottom).
double planeX(int x) { return (2.0 * x / kSize - 1.0) * kHalfHeight; }
double planeY(int y) { return (2.0 * (kSize - y - 1) / kSize - 1.0) * kHalfHeight; }

TEST(PickPass, HitsRemembersTheDepthAndUsesItOnAMiss) {
  testsupport::ensureGlContext();
  glEnable(GL_DEPTH_TEST);
  g_ScreenWidth = g_ScreenHeight = kSize;
  VM::rotation() = Vantor::Math::Tuple4f(0.0f, 0.0f, 0.0f, 1.0f);
  VM::translation() = Vantor::Math::Tuple3f(0.0f, 0.0f, -2.0f);
  VM::centre() = Vantor::Math::Tuple3f(0.0f, 0.0f, 0.0f);

  // Before any hit a miss lies on the far plane, 1000 units from the eye.
  SurfacePicker picker;
  PickResult p = picker.pick(32, 32, &drawNothing);
  EXPECT_FALSE(p.hit);
  EXPECT_EQ(picker.lastHitDepth(), 1.0f);
  EXPECT_NEAR(p.point[2], 2.0 - 1000.0, 1.0);
  picker.forgetDepth();  // another scene from here on

  const struct {
    int x, y;
    bool hit;
  } kPicks[] = {{32, 32, true},   // the middle of the square
                {20, 40, true},   // inside, off the middle
                {2, 2, false},    // beside the square: the depth of the last hit
                {-5, 10, false},  // outside the window
                {10, 70, false}};
  for (const auto& k : kPicks) {
    p = picker.pick(k.x, k.y, &drawSquare);
    EXPECT_EQ(p.hit, k.hit) << k.x << "," << k.y;
    EXPECT_NEAR(p.point[0], planeX(k.x), 2e-3) << k.x << "," << k.y;
    EXPECT_NEAR(p.point[1], planeY(k.y), 2e-3) << k.x << "," << k.y;
    EXPECT_NEAR(p.point[2], 0.0, 5e-3) << k.x << "," << k.y;
    EXPECT_LT(picker.lastHitDepth(), 1.0f);
  }

  // Colour writes are back on.
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
}

// The depth pass is drawn only when the back buffer does not hold the scene under the
// current view: a pick after a pick, or after a drawing of the scene kept, reads the
// buffer; a changed view or a forgotten depth draws again. The reused depth picks what
// a pass would.
TEST(PickPass, DrawsTheDepthOnlyWhenTheBufferDoesNotHoldIt) {
  testsupport::ensureGlContext();
  glEnable(GL_DEPTH_TEST);
  g_ScreenWidth = g_ScreenHeight = kSize;
  VM::rotation() = Vantor::Math::Tuple4f(0.0f, 0.0f, 0.0f, 1.0f);
  VM::translation() = Vantor::Math::Tuple3f(0.0f, 0.0f, -2.0f);
  VM::centre() = Vantor::Math::Tuple3f(0.0f, 0.0f, 0.0f);

  SurfacePicker picker;
  int draws = 0;
  const auto countedSquare = [&draws] {
    ++draws;
    drawSquare();
  };
  const PickResult first = picker.pick(20, 40, countedSquare);
  const struct {
    const char* before;
    int draws;
  } kSteps[] = {{"a pick of the same view", 1},
                {"points of the same view", 1},
                {"a moved view", 2},
                {"a forgotten depth", 3},
                {"a drawing kept", 3},
                {"a drawing kept, then another view's drawing", 4}};
  for (const auto& step : kSteps) {
    const std::string before = step.before;
    if (before == "a moved view") VM::translation() = Vantor::Math::Tuple3f(0.0f, 0.0f, -2.5f);
    if (before == "a forgotten depth") picker.forgetDepth();
    if (before.rfind("a drawing", 0) == 0) {
      // The window's own drawing of the square under the view, kept as it drew it.
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      gluPerspective(45.0, 1.0, 0.1, 1000.0);
      VM::loadViewMatrix();
      glClear(GL_DEPTH_BUFFER_BIT);
      drawSquare();
      picker.keepDrawnView();
      if (before != "a drawing kept") picker.forgetDepth();
    }
    PickResult p;
    if (before == "points of the same view") {
      p = picker.pickPoints({{20, 40}, {2, 2}}, countedSquare).front();
    } else {
      p = picker.pick(20, 40, countedSquare);
    }
    EXPECT_EQ(draws, step.draws) << "after " << step.before;
    EXPECT_TRUE(p.hit) << "after " << step.before;
    if (VM::translation()[2] == -2.0f) {
      EXPECT_NEAR(p.point[0], first.point[0], 1e-6) << "after " << step.before;
      EXPECT_NEAR(p.point[1], first.point[1], 1e-6) << "after " << step.before;
    }
  }
  EXPECT_EQ(picker.depthPasses(), 4);
}

}  // namespace
