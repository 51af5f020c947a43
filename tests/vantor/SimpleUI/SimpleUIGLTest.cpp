#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantor/SimpleUI/SimpleUI.h"

// X11 defines None, Bool and Status as macros: after the test framework.
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

namespace {

namespace UI = Vantor::SimpleUI;

std::vector<std::pair<int32_t, int32_t>> g_Reshapes;
int g_Renders = 0;
int g_Animates = 0;
float g_LastElapsed = 0;

void recordReshape(int32_t w, int32_t h) { g_Reshapes.push_back({w, h}); }
void countAnimate(double, float elapsed) {
  ++g_Animates;
  g_LastElapsed = elapsed;
}
// Leaves the event loop once enough frames have been drawn.
void countRender() {
  ++g_Renders;
  if (g_Renders >= 5 && g_Animates >= 2) glutLeaveMainLoop();
}
void leaveLoop(int) { glutLeaveMainLoop(); }

// One window for the whole suite, opened through the shell (Mesa under Xvfb).
class SimpleUIGLTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    UI::reshapeHandler = &recordReshape;
    UI::renderHandler = &countRender;
    UI::animateHandler = &countAnimate;
    testing::internal::CaptureStderr();
    UI::init(1024, 768);
    s_InitOutput = testing::internal::GetCapturedStderr();
    // Reshapes the window system sends later are not part of the init.
    s_InitReshapes = g_Reshapes;
  }

  static std::string s_InitOutput;
  static std::vector<std::pair<int32_t, int32_t>> s_InitReshapes;
};

std::string SimpleUIGLTest::s_InitOutput;
std::vector<std::pair<int32_t, int32_t>> SimpleUIGLTest::s_InitReshapes;

TEST_F(SimpleUIGLTest, InitOpensTheQuiltmapWindowWithDepthAndDoubleBuffer) {
  EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 1024);
  EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), 768);
  EXPECT_EQ(glutGet(GLUT_WINDOW_DOUBLEBUFFER), 1);
  EXPECT_EQ(glutGet(GLUT_WINDOW_RGBA), 1);
  EXPECT_GT(glutGet(GLUT_WINDOW_DEPTH_SIZE), 0);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

  char* title = nullptr;
  ASSERT_NE(XFetchName(glXGetCurrentDisplay(), glXGetCurrentDrawable(), &title), 0);
  EXPECT_STREQ(title, "Quiltmap");
  XFree(title);
}

TEST_F(SimpleUIGLTest, WindowCarriesTheProcessIdAndHost) {
  Display* display = glXGetCurrentDisplay();
  const Window window = glXGetCurrentDrawable();
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1,
                               False, XA_CARDINAL, &type, &format, &count, &after, &data),
            Success);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(format, 32);
  EXPECT_EQ(*reinterpret_cast<unsigned long*>(data), static_cast<unsigned long>(getpid()));
  XFree(data);

  char host[256] = "";
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  XTextProperty machine;
  ASSERT_NE(XGetWMClientMachine(display, window, &machine), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(machine.value), machine.nitems), host);
  XFree(machine.value);
}

TEST_F(SimpleUIGLTest, InitReshapesOnceAndLoadsTheExtensions) {
  EXPECT_EQ(s_InitReshapes, (std::vector<std::pair<int32_t, int32_t>>{{1024, 768}}));
  EXPECT_NE(s_InitOutput.find("      zeph v1.80\n"), std::string::npos);
  EXPECT_NE(s_InitOutput.find("[ OK ] GL_EXT_texture3D (required)\n"), std::string::npos);
}

// Last in the suite: once the loop returns, GLUT has closed the window.
TEST_F(SimpleUIGLTest, EventLoopRedrawsContinuouslyAndAnimates) {
  // Without any input, the idle callback keeps posting redraws; the timer only ends a
  // loop that stopped drawing.
  g_Renders = 0;
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
  glutTimerFunc(10000, &leaveLoop, 0);
  UI::loop();
  EXPECT_GE(g_Renders, 5);
  EXPECT_GE(g_Animates, 2);
  EXPECT_GT(g_LastElapsed, 0.0f);
  EXPECT_EQ(UI::windowWidth(), 1024);
  EXPECT_EQ(UI::windowHeight(), 768);
}

}  // namespace
