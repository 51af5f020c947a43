#include <GL/glut.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vantor/SimpleUI/SimpleUI.h"

namespace {

namespace UI = Vantor::SimpleUI;

// What reached the slots, in order: a slot number, then the arguments.
std::vector<std::vector<double>> g_Calls;

void recordButton(int32_t x, int32_t y, int32_t button, int32_t flags) {
  g_Calls.push_back({1, double(x), double(y), double(button), double(flags)});
}
void recordMotion(int32_t x, int32_t y) { g_Calls.push_back({2, double(x), double(y)}); }
void recordKeyDown(uint8_t key) { g_Calls.push_back({3, double(key)}); }
void recordKeyUp(uint8_t key) { g_Calls.push_back({4, double(key)}); }
void recordReshape(int32_t w, int32_t h) { g_Calls.push_back({5, double(w), double(h)}); }
void recordAnimate(double time, float elapsed) { g_Calls.push_back({6, time, elapsed}); }
void recordRender() { g_Calls.push_back({7}); }

class SimpleUITest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Calls.clear();
    UI::buttonHandler = &recordButton;
    UI::motionHandler = &recordMotion;
    UI::keyDownHandler = &recordKeyDown;
    UI::keyUpHandler = &recordKeyUp;
    UI::reshapeHandler = &recordReshape;
    UI::animateHandler = &recordAnimate;
    UI::renderHandler = &recordRender;
  }
};

// Before any test fills them (this test comes first), every slot holds its handler
// that does nothing, and none is null.
TEST(SimpleUISlots, StartAsFunctionsThatDoNothing) {
  EXPECT_EQ(UI::renderHandler, &UI::Ignore::render);
  EXPECT_EQ(UI::keyDownHandler, &UI::Ignore::key);
  EXPECT_EQ(UI::keyUpHandler, &UI::Ignore::key);
  EXPECT_EQ(UI::buttonHandler, &UI::Ignore::button);
  EXPECT_EQ(UI::motionHandler, &UI::Ignore::motion);
  EXPECT_EQ(UI::animateHandler, &UI::Ignore::animate);
  EXPECT_EQ(UI::reshapeHandler, &UI::Ignore::reshape);
}

TEST_F(SimpleUITest, MouseMapsGlutButtonsAndStatesToCodesAndFlags) {
  struct Case {
    int button, state;
    double code, flags;
  };
  const Case cases[] = {
      {GLUT_LEFT_BUTTON, GLUT_DOWN, 1, 1},
      {GLUT_LEFT_BUTTON, GLUT_UP, 1, 2},
      {GLUT_MIDDLE_BUTTON, GLUT_DOWN, 2, 1},
      {GLUT_RIGHT_BUTTON, GLUT_UP, 4, 2},
      {3, GLUT_DOWN, 0, 1},  // wheel
      {GLUT_RIGHT_BUTTON, 7, 4, 0},
  };
  for (const Case& c : cases) {
    g_Calls.clear();
    UI::onMouse(c.button, c.state, 17, 923);
    ASSERT_EQ(g_Calls.size(), 1u);
    EXPECT_EQ(g_Calls[0], (std::vector<double>{1, 17, 923, c.code, c.flags}))
        << c.button << " " << c.state;
  }
}

TEST_F(SimpleUITest, KeysMotionAndReshapeReachTheirSlots) {
  UI::onKeyboard('r', 5, 6);
  UI::onKeyboardUp(0xFF, 5, 6);
  UI::onMotion(-3, 800);
  UI::onReshape(640, 480);
  EXPECT_EQ(g_Calls,
            (std::vector<std::vector<double>>{{3, 'r'}, {4, 255}, {2, -3, 800}, {5, 640, 480}}));
  EXPECT_EQ(UI::windowWidth(), 640);
  EXPECT_EQ(UI::windowHeight(), 480);
  // Outside GLUT no modifier is held. The mouse position is the last one seen, by a
  // drag, a move without a button (which reaches no slot) or a button.
  EXPECT_EQ(UI::keyModifiers(), 0);
  EXPECT_EQ(UI::mouseX(), -3);
  EXPECT_EQ(UI::mouseY(), 800);
  UI::onPassiveMotion(40, 50);
  EXPECT_EQ(g_Calls.size(), 4u);
  EXPECT_EQ(UI::mouseX(), 40);
  EXPECT_EQ(UI::mouseY(), 50);
  UI::onMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 7, 8);
  EXPECT_EQ(UI::mouseX(), 7);
  EXPECT_EQ(UI::mouseY(), 8);
}

TEST_F(SimpleUITest, FramesAnimateWithTheTimeSinceThePreviousAnimateCall) {
  // The first frame only starts the clock; a frame in the same millisecond does not
  // animate; the step over the clock's wrap is the small positive difference.
  UI::advanceFrame(0xFFFFFFC0u);
  UI::advanceFrame(0xFFFFFFD0u);
  UI::advanceFrame(0xFFFFFFD0u);
  UI::advanceFrame(0x10u);
  UI::advanceFrame(0x31u);
  EXPECT_EQ(g_Calls,
            (std::vector<std::vector<double>>{
                {7}, {6, double(0xFFFFFFD0u), 16}, {7}, {7}, {6, 16, 64}, {7}, {6, 49, 33}, {7}}));
}

}  // namespace
