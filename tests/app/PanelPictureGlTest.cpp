// The panel's kept picture: ImGui's draw data of a window of widgets drawn once through
// the back end and kept, then drawn again from the texture over a cleared window, is
// the same pixel for pixel in the panel's box; a change in the widgets is drawn anew.
#include <GL/gl.h>
#include <backends/imgui_impl_opengl2.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <vector>

#include "app/panel/PanelPicture.h"
#include "tests/support/GlContext.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kLeft = 400;

// One ImGui frame: a window over the box of the panel with a slider at `value`.
ImDrawData* panelFrame(float value) {
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(float(kWidth), float(kHeight));
  io.DeltaTime = 1.0f / 60.0f;
  ImGui_ImplOpenGL2_NewFrame();
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(float(kLeft), 0.0f));
  ImGui::SetNextWindowSize(ImVec2(float(kWidth - kLeft), float(kHeight)));
  ImGui::SetNextWindowBgAlpha(1.0f);
  ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove);
  ImGui::Text("radius");
  ImGui::SliderFloat("value", &value, 0.0f, 1.0f);
  ImGui::Button("a button");
  ImGui::End();
  ImGui::Render();
  return ImGui::GetDrawData();
}

// The window's pixels, after clearing it to `grey` and drawing the frame of `value`;
// whether the kept picture was drawn.
std::vector<unsigned char> drawn(PanelPicture& picture, float value, float grey, bool& kept) {
  glViewport(0, 0, kWidth, kHeight);
  glClearColor(grey, grey, grey, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  kept = picture.draw(panelFrame(value), kLeft, kWidth - kLeft, kHeight);
  std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 4);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// Pixels of the panel's box that differ.
int boxDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  int n = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = kLeft; x < kWidth; ++x)
      for (int c = 0; c < 3; ++c)
        if (a[(size_t(y) * kWidth + x) * 4 + c] != b[(size_t(y) * kWidth + x) * 4 + c]) {
          ++n;
          break;
        }
  return n;
}

TEST(PanelPicture, TheKeptPictureIsTheDrawnOneUntilTheWidgetsChange) {
  testsupport::ensureGlContext(kWidth, kHeight);
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui_ImplOpenGL2_Init();
  {
    PanelPicture picture;
    bool kept = true;
    // ImGui lays a new window out in a frame of its own that shows nothing.
    drawn(picture, 0.25f, 0.0f, kept);
    const auto first = drawn(picture, 0.25f, 0.0f, kept);
    EXPECT_FALSE(kept);
    const auto again = drawn(picture, 0.25f, 1.0f, kept);
    EXPECT_TRUE(kept);
    EXPECT_EQ(boxDifference(first, again), 0);
    // Left of the box the clear colour shows: the kept quad stays in its box.
    EXPECT_EQ(again[(size_t(kHeight / 2) * kWidth + kLeft - 1) * 4], 255);

    const auto moved = drawn(picture, 0.75f, 1.0f, kept);
    EXPECT_FALSE(kept);
    EXPECT_GT(boxDifference(first, moved), 0);
    const auto movedAgain = drawn(picture, 0.75f, 0.0f, kept);
    EXPECT_TRUE(kept);
    EXPECT_EQ(boxDifference(moved, movedAgain), 0);
  }
  ImGui_ImplOpenGL2_Shutdown();
  ImGui::DestroyContext();
}

}  // namespace
