// The key and mouse handlers as state machines, with the view manipulator in front of
// them as in the program and the frame's request step served by stand-ins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/commands/Commands.h"
#include "app/input/StrokeRequest.h"
#include "app/input/ViewManipulator.h"
#include "app/startup/EventSlots.h"
#include "vantor/Errors/Errors.h"
#include "vantor/Errors/LibraryErrors.h"

namespace {

namespace VM = ViewManipulator;
using Vantor::Math::Tuple3f;
using Vantor::Math::Tuple4f;
constexpr int32_t kLeft = Vantor::SimpleUI::kLeftButton;
constexpr int32_t kRight = Vantor::SimpleUI::kRightButton;
constexpr int32_t kPress = Vantor::SimpleUI::kPressed;
constexpr int32_t kRelease = Vantor::SimpleUI::kReleased;

int g_Beeps = 0;
bool g_ChooserAnswer = false;
BrushColor g_ChooserColour{0, 0, 0};
std::vector<std::string> g_Reports;
std::vector<std::vector<int>> g_Strokes;

void countBeep() { ++g_Beeps; }
bool fakeChooser(BrushColor& colour) {
  if (g_ChooserAnswer) colour = g_ChooserColour;
  return g_ChooserAnswer;
}
void recordReport(const char* message) { g_Reports.emplace_back(message); }

// The application of the test in progress (a new one for each).
Application& app() { return *g_Application; }

// Every piece of application state, to see that a key changed nothing.
struct Snapshot {
  bool paint, tree, wire, map, cellTiles, allTiles, samples, pick, paintPending, recording;
  double radius;
  BrushColor colour;
  int32_t pickX, pickY, lastButton, shots;
  CPaintNode* selection;
  Tuple4f rotation;
  Tuple3f translation;

  static Snapshot take() {
    return Snapshot{g_PaintMode,      g_ShowTree,     g_Wireframe,      g_ShowTileMap,
                    g_ShowCellTiles,  g_ShowAllTiles, g_ShowSamples,    g_PickPending,
                    g_PaintPending,   g_Recording,    g_BrushRadius,    g_BrushColor,
                    g_PickX,          g_PickY,        g_LastButton,     g_ShotCounter,
                    g_Selection.node, VM::rotation(), VM::translation()};
  }
  bool operator==(const Snapshot& o) const {
    return paint == o.paint && tree == o.tree && wire == o.wire && map == o.map &&
           cellTiles == o.cellTiles && allTiles == o.allTiles && samples == o.samples &&
           pick == o.pick && paintPending == o.paintPending && recording == o.recording &&
           radius == o.radius && colour.r == o.colour.r && colour.g == o.colour.g &&
           colour.b == o.colour.b && pickX == o.pickX && pickY == o.pickY &&
           lastButton == o.lastButton && shots == o.shots && selection == o.selection &&
           rotation == o.rotation && translation == o.translation;
  }
};

class Handlers : public testing::Test {
 protected:
  void SetUp() override {
    g_PaintMode = true;
    g_ShowTree = g_Wireframe = g_ShowTileMap = g_ShowAllTiles = g_ShowSamples = false;
    g_ShowCellTiles = true;
    g_BrushRadius = 0.02;
    g_BrushColor = BrushColor{0, 0, 255};
    g_Selection = Selection{nullptr, 0, 0, 0};
    g_PickPending = g_PaintPending = false;
    g_PickX = g_PickY = g_LastButton = 0;
    g_Beeps = 0;
    g_Reports.clear();
    g_Strokes.clear();
    m_App = std::make_unique<Application>();
    m_App->hooks = CommandHooks{&countBeep, &fakeChooser, &recordReport};
    g_Application = m_App.get();

    installApplicationHandlers();
    VM::reshape(1024, 768);
    VM::clearHeldButtons();
    VM::rotation() = Tuple4f(0.0f, 0.0f, 0.0f, 1.0f);
    VM::translation() = Tuple3f(0.0f, 0.0f, -2.0f);
    VM::centre() = Tuple3f(0.0f, 0.0f, 0.0f);
  }

  void TearDown() override { g_Application = nullptr; }

  // The frame's request step with a pick that answers (hit, point).
  static bool serveFrame(bool hit, double x = 0.25, double y = 0.5, double z = 0.75) {
    const bool served =
        g_PickPending && servePick(app().stroke, PickResult{{x, y, z}, hit}, nullptr);
    if (takePaintRequest()) g_Strokes.push_back({g_BrushColor.r, g_BrushColor.g, g_BrushColor.b});
    return served;
  }

  std::unique_ptr<Application> m_App;
};

// One press, drag, release sequence per mode, the press served by a frame whose pick
// hits: what each step leaves for the frame.
TEST_F(Handlers, PressDragReleaseRequestsPerMode) {
  struct Case {
    const char* name;
    bool paintMode, treeView;
    int32_t button;
    bool pickAfterPress, pickAfterDrag, paintAfterDrag;
  };
  const Case cases[] = {
      {"paint mode, left", true, false, kLeft, true, true, true},
      {"no paint mode, left", false, false, kLeft, false, false, false},
      {"tree view, left", false, true, kLeft, true, true, true},
      {"paint mode and tree view, left", true, true, kLeft, true, true, true},
      {"paint mode, right", true, false, kRight, false, false, false},
  };
  for (const Case& c : cases) {
    SetUp();
    g_PaintMode = c.paintMode;
    g_ShowTree = c.treeView;
    VM::button(100, 200, c.button, kPress);
    EXPECT_EQ(g_LastButton, c.button) << c.name;
    EXPECT_EQ(g_PickPending, c.pickAfterPress) << c.name;
    EXPECT_FALSE(g_PaintPending) << c.name;
    if (c.pickAfterPress) {
      EXPECT_EQ(g_PickX, 100) << c.name;
      EXPECT_EQ(g_PickY, 200) << c.name;
    }
    EXPECT_EQ(serveFrame(true), c.pickAfterPress) << c.name;
    EXPECT_EQ(app().stroke.drag, c.pickAfterPress ? Drag::Paint : Drag::None) << c.name;

    // Several movements before the next frame leave one request, at the last one.
    VM::motion(110, 205);
    VM::motion(120, 210);
    EXPECT_EQ(g_PickPending, c.pickAfterDrag) << c.name;
    EXPECT_EQ(g_PaintPending, c.paintAfterDrag) << c.name;
    if (c.pickAfterDrag) {
      EXPECT_EQ(g_PickX, 120) << c.name;
      EXPECT_EQ(g_PickY, 210) << c.name;
    }

    g_PickPending = g_PaintPending = false;
    VM::button(120, 210, c.button, kRelease);
    EXPECT_FALSE(g_PickPending) << c.name;
    EXPECT_FALSE(g_PaintPending) << c.name;
    EXPECT_EQ(VM::heldButtons(), 0u) << c.name;
    EXPECT_EQ(app().stroke.drag, Drag::None) << c.name;
  }
}

TEST_F(Handlers, ADragThatStartsOnTheSurfacePaintsWithoutTurning) {
  // The press is served by a frame whose pick hits: the drag stops turning the view.
  const Tuple4f start = VM::rotation();
  VM::button(500, 400, kLeft, kPress);
  // Movements before that frame do not move the pick away from the press; the turn
  // they made is undone once the press is found on the surface, and that frame paints
  // the path they made.
  VM::motion(530, 420);
  EXPECT_FALSE(VM::rotation() == start);
  EXPECT_FALSE(g_PaintPending);
  EXPECT_EQ(g_PickX, 500);
  ASSERT_TRUE(serveFrame(true, 0.1, 0.2, 0.3));
  EXPECT_EQ(VM::heldButtons(), 0u);
  EXPECT_EQ(VM::rotation(), start);
  EXPECT_EQ(VM::translation(), Tuple3f(0.0f, 0.0f, -2.0f));
  EXPECT_EQ(g_Strokes.size(), 1u);
  g_Strokes.clear();
  EXPECT_EQ(g_BrushCenter[0], 0.1);
  EXPECT_EQ(g_BrushCenter[2], 0.3);
  EXPECT_EQ(g_Selection.node, nullptr);

  VM::motion(540, 400);
  EXPECT_EQ(VM::rotation(), start);
  EXPECT_TRUE(g_PaintPending);
  serveFrame(true);
  ASSERT_EQ(g_Strokes.size(), 1u);
  EXPECT_EQ(g_Strokes[0], (std::vector<int>{0, 0, 255}));
  EXPECT_FALSE(g_PickPending);
  EXPECT_FALSE(g_PaintPending);

  // Leaving the surface goes on painting without turning the view.
  VM::motion(900, 400);
  EXPECT_FALSE(serveFrame(false));
  EXPECT_EQ(g_Strokes.size(), 2u);
  EXPECT_EQ(VM::rotation(), start);
}

// A click on the surface paints one dab; a drag whose press, movements and release all
// come before the next frame is decided by the press's pick, paints and never turns.
TEST_F(Handlers, ClicksAndDragsFasterThanAFramePaint) {
  // A click, the press served first.
  VM::button(500, 400, kLeft, kPress);
  ASSERT_TRUE(serveFrame(true));
  EXPECT_TRUE(g_Strokes.empty());
  VM::button(500, 400, kLeft, kRelease);
  EXPECT_TRUE(g_PaintPending);
  EXPECT_TRUE(app().stroke.end);
  EXPECT_FALSE(app().stroke.path.moved());
  serveFrame(true);
  EXPECT_EQ(g_Strokes.size(), 1u);

  // A click and a fast drag released before any frame: the press's pick decides.
  for (const bool moves : {false, true}) {
    SetUp();
    const Tuple4f start = VM::rotation();
    VM::button(500, 400, kLeft, kPress);
    if (moves) {
      VM::motion(560, 420);
      VM::motion(600, 450);
    }
    VM::button(600, 450, kLeft, kRelease);
    EXPECT_EQ(app().stroke.drag, Drag::Released) << moves;
    EXPECT_TRUE(g_Strokes.empty()) << moves;
    ASSERT_TRUE(serveFrame(true)) << moves;
    EXPECT_EQ(g_Strokes.size(), 1u) << moves;
    EXPECT_TRUE(app().stroke.end) << moves;
    EXPECT_EQ(app().stroke.drag, Drag::None) << moves;
    EXPECT_EQ(VM::rotation(), start) << moves;
    EXPECT_EQ(app().stroke.path.moved(), moves);
  }

  // The same beside the surface paints nothing and ends no stroke.
  SetUp();
  VM::button(5, 5, kLeft, kPress);
  VM::motion(50, 5);
  VM::button(50, 5, kLeft, kRelease);
  EXPECT_FALSE(serveFrame(false));
  EXPECT_TRUE(g_Strokes.empty());
  EXPECT_FALSE(app().stroke.end);
  EXPECT_EQ(app().stroke.drag, Drag::None);
}

TEST_F(Handlers, ADragThatStartsOnTheBackgroundOnlyTurns) {
  VM::button(5, 5, kLeft, kPress);
  EXPECT_FALSE(serveFrame(false, 0.9, 0.9, -3.0));
  EXPECT_EQ(VM::heldButtons(), VM::kRotate);
  EXPECT_EQ(g_BrushCenter[2], -3.0);
  EXPECT_EQ(app().stroke.drag, Drag::View);

  // It turns the view and asks for no pick and no painting pass, also once the
  // cursor reaches the model.
  for (int32_t x : {105, 205, 305, 405}) {
    const Tuple4f before = VM::rotation();
    VM::motion(x, 5);
    EXPECT_FALSE(VM::rotation() == before) << x;
    EXPECT_FALSE(g_PickPending) << x;
    EXPECT_FALSE(g_PaintPending) << x;
    EXPECT_FALSE(serveFrame(true)) << x;
  }
  EXPECT_TRUE(g_Strokes.empty());
  EXPECT_EQ(VM::heldButtons(), VM::kRotate);

  // The next drag, pressed on the model, paints.
  VM::button(405, 5, kLeft, kRelease);
  VM::button(405, 5, kLeft, kPress);
  EXPECT_TRUE(serveFrame(true));
  VM::motion(410, 5);
  serveFrame(true);
  EXPECT_EQ(g_Strokes.size(), 1u);
}

TEST_F(Handlers, WithoutPaintModeADragOnlyTurns) {
  g_PaintMode = false;
  VM::button(500, 400, kLeft, kPress);
  EXPECT_FALSE(serveFrame(true));
  const Tuple4f before = VM::rotation();
  VM::motion(600, 400);
  EXPECT_FALSE(VM::rotation() == before);
  EXPECT_FALSE(serveFrame(true));
  EXPECT_TRUE(g_Strokes.empty());
}

TEST_F(Handlers, SwitchKeysToggle) {
  const struct {
    char key;
    bool* flag;
  } kSwitches[] = {{' ', &g_PaintMode},   {'f', &g_ShowTree},      {'w', &g_Wireframe},
                   {'d', &g_ShowTileMap}, {'t', &g_ShowCellTiles}, {'z', &g_ShowAllTiles},
                   {'x', &g_ShowSamples}};
  for (const auto& s : kSwitches) {
    const bool start = *s.flag;
    VM::keyDown(uint8_t(s.key));
    EXPECT_EQ(*s.flag, !start) << s.key;
    VM::keyDown(uint8_t(s.key));
    EXPECT_EQ(*s.flag, start) << s.key;
  }
}

TEST_F(Handlers, RadiusKeysHaveNoLimits) {
  for (int i = 0; i < 21; ++i) onKeyDown(app(), '-');
  EXPECT_NEAR(g_BrushRadius, -0.001, 1e-12);
  const struct {
    char key;
    double change;
  } kSteps[] = {{'+', 0.001}, {'-', -0.001}, {'6', 0.00001}, {'9', -0.00001}};
  for (const auto& s : kSteps) {
    g_BrushRadius = 0.02;
    onKeyDown(app(), uint8_t(s.key));
    EXPECT_NEAR(g_BrushRadius, 0.02 + s.change, 1e-15) << s.key;
  }
}

TEST_F(Handlers, HardnessOpacityAndMirrorKeysStepClampAndEcho) {
  const struct {
    char key;
    double* value;
    double start, want;
    const char* echo;
  } kSteps[] = {
      {'{', &app().brush.hardness, 1.0, 0.9, "[Brush] hardness 0.9\n"},
      {'}', &app().brush.hardness, 1.0, 1.0, "[Brush] hardness 1.0\n"},
      {'{', &app().brush.hardness, 0.04, 0.0, "[Brush] hardness 0.0\n"},
      {'}', &app().brush.hardness, 0.3, 0.4, "[Brush] hardness 0.4\n"},
      {'<', &app().brush.opacity, 0.0, 0.0, "[Brush] opacity 0.0\n"},
      {'>', &app().brush.opacity, 0.5, 0.6, "[Brush] opacity 0.6\n"},
  };
  for (const auto& s : kSteps) {
    *s.value = s.start;
    testing::internal::CaptureStderr();
    VM::keyDown(uint8_t(s.key));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), s.echo) << s.key << " from " << s.start;
    EXPECT_DOUBLE_EQ(*s.value, s.want) << s.key << " from " << s.start;
  }
  // Ten steps down from 1 end at exactly 0, ten up at exactly 1.
  for (int i = 0; i < 12; ++i) onKeyDown(app(), '<');
  EXPECT_EQ(app().brush.opacity, 0.0);
  for (int i = 0; i < 12; ++i) onKeyDown(app(), '>');
  EXPECT_EQ(app().brush.opacity, 1.0);

  // y cycles the planes through the centre of the model's box (here off the cube's
  // centre), then none.
  app().modelBox = MeshBox{{0.05, 0.6, 0.2}, {0.35, 0.9, 0.9}};
  testing::internal::CaptureStderr();
  for (int i = 0; i < 4; ++i) VM::keyDown('y');
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[Brush] mirror x = 0.200\n[Brush] mirror y = 0.750\n[Brush] mirror z = 0.550\n"
            "[Brush] mirror off\n");
  EXPECT_FALSE(app().brush.mirror.on());
  VM::keyDown('y');
  VM::keyDown('y');
  EXPECT_EQ(app().brush.mirror.axis, 1);
  EXPECT_DOUBLE_EQ(app().brush.mirror.offset, 0.75);
  const DabCentre image = app().brush.mirror.image(DabCentre{0.1, 0.7, 0.3});
  EXPECT_NEAR(image[1], 0.8, 1e-12);
  EXPECT_EQ(image[0], 0.1);
  // Y asks the next frame for the plane through the point under the mouse.
  Vantor::SimpleUI::onPassiveMotion(12, 34);
  VM::keyDown('Y');
  EXPECT_TRUE(app().stroke.placeMirror);
  EXPECT_EQ(app().stroke.placeMirrorAt.x, 12);

  // e asks the next frame for the eyedropper at the last mouse position.
  Vantor::SimpleUI::onPassiveMotion(31, 47);
  VM::keyDown('e');
  EXPECT_TRUE(app().stroke.eyedrop);
  EXPECT_EQ(app().stroke.eyedropAt.x, 31);
  EXPECT_EQ(app().stroke.eyedropAt.y, 47);
}

TEST_F(Handlers, APaintDragHandsItsWholePathToTheFrameAndItsReleaseEndsTheStroke) {
  VM::button(100, 200, kLeft, kPress);
  ASSERT_TRUE(serveFrame(true));
  ASSERT_EQ(app().stroke.drag, Drag::Paint);
  // Two movements before a frame: both are in the path, from the press on.
  VM::motion(110, 200);
  VM::motion(130, 200);
  const std::vector<WindowPoint> samples = app().stroke.path.takeSamples(5.0);
  ASSERT_EQ(samples.size(), 6u);
  EXPECT_EQ(samples.front().x, 105);
  EXPECT_EQ(samples.back().x, 130);
  EXPECT_TRUE(app().stroke.path.takeSamples(5.0).empty());
  VM::motion(130, 210);
  EXPECT_EQ(app().stroke.path.takeSamples(20.0).size(), 1u);
  EXPECT_FALSE(app().stroke.end);
  VM::button(130, 210, kLeft, kRelease);
  EXPECT_TRUE(app().stroke.end);

  // Movements before the press's frame decided the drag are in the path too, and ask
  // for no pass.
  g_PaintPending = false;
  VM::button(100, 200, kLeft, kPress);
  VM::motion(120, 200);
  EXPECT_FALSE(g_PaintPending);
  ASSERT_TRUE(serveFrame(true));
  VM::motion(120, 220);
  const std::vector<WindowPoint> early = app().stroke.path.takeSamples(10.0);
  ASSERT_EQ(early.size(), 4u);
  EXPECT_EQ(early[1].x, 120);
  EXPECT_EQ(early[1].y, 200);
  VM::button(120, 220, kLeft, kRelease);

  // A view drag's release ends no stroke.
  app().stroke.end = false;
  VM::button(100, 200, kLeft, kPress);
  ASSERT_FALSE(serveFrame(false));
  VM::button(100, 200, kLeft, kRelease);
  EXPECT_FALSE(app().stroke.end);
}

TEST(StrokePath, SubsamplesEverySegmentAtMostTheSpacingApart) {
  const struct {
    WindowPoint from;
    std::vector<WindowPoint> path;
    double spacing;
    std::vector<WindowPoint> want;
  } kCases[] = {
      {{0, 0}, {{300, 0}}, 100.0, {{100, 0}, {200, 0}, {300, 0}}},
      {{0, 0}, {{10, 0}, {10, 10}}, 4.0, {{3, 0}, {7, 0}, {10, 0}, {10, 3}, {10, 7}, {10, 10}}},
      {{5, 5}, {{5, 5}}, 3.0, {{5, 5}}},  // no motion: the point itself, once
      {{0, 0}, {{3, 4}}, 0.1, {{1, 1}, {1, 2}, {2, 2}, {2, 3}, {3, 4}}},  // at least a pixel
      {{0, 0}, {}, 2.0, {}},
  };
  for (const auto& c : kCases) {
    const std::vector<WindowPoint> got = subsamplePath(c.from, c.path, c.spacing);
    ASSERT_EQ(got.size(), c.want.size()) << c.spacing;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].x, c.want[i].x) << c.spacing << " " << i;
      EXPECT_EQ(got[i].y, c.want[i].y) << c.spacing << " " << i;
    }
  }
}

TEST(StrokePath, ScreenRadiusShrinksWithTheDistance) {
  VM::rotation() = Tuple4f(0.0f, 0.0f, 0.0f, 1.0f);
  VM::centre() = Tuple3f(0.0f, 0.0f, 0.0f);
  VM::translation() = Tuple3f(0.0f, 0.0f, -2.0f);
  const double centre[3] = {0.0, 0.0, 0.0};
  // tan(22.5 degrees) = 0.41421: 0.1 at distance 2 over 768 pixels.
  EXPECT_NEAR(screenRadius(centre, 0.1, 768), 0.1 / (2.0 * 0.414213562) * 384.0, 1e-3);
  VM::translation() = Tuple3f(0.0f, 0.0f, -4.0f);
  EXPECT_NEAR(screenRadius(centre, 0.1, 768), 0.1 / (4.0 * 0.414213562) * 384.0, 1e-3);
  VM::translation() = Tuple3f(0.0f, 0.0f, 1.0f);
  EXPECT_EQ(screenRadius(centre, 0.1, 768), 0.0);
}

TEST_F(Handlers, SelectionCommandsWithoutASelectionPrintNothing) {
  for (char key : {'?', '[', ']'}) {
    testing::internal::CaptureStderr();
    onKeyDown(app(), uint8_t(key));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << key;
  }
}

TEST_F(Handlers, KeysAreCaseSensitiveAndUnknownKeysDoNothing) {
  // r is the view's.
  for (char key : {'Q', 'F', 'W', 'u', 'L', 'p', '0', '\t'}) {
    const Snapshot before = Snapshot::take();
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    VM::keyDown(uint8_t(key));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << key;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << key;
    EXPECT_TRUE(Snapshot::take() == before) << key;
  }
  // r resets the view and reaches the key handler, which leaves everything else.
  VM::rotation() = Tuple4f(0.1f, 0.2f, 0.3f, 0.9f);
  Snapshot expected = Snapshot::take();
  expected.rotation = Tuple4f(0.0f, 0.0f, 0.0f, 1.0f);
  expected.translation = Tuple3f(0.0f, 0.0f, -1.0f);
  VM::keyDown('r');
  EXPECT_TRUE(Snapshot::take() == expected);
  EXPECT_EQ(g_Beeps, 0);
}

// Outside the tree view | runs the paint fix-up, which needs the whole program.
TEST_F(Handlers, BarBeepsInTheTreeView) {
  g_ShowTree = true;
  const Snapshot before = Snapshot::take();
  onKeyDown(app(), '|');
  EXPECT_EQ(g_Beeps, 1);
  EXPECT_TRUE(Snapshot::take() == before);
}

TEST_F(Handlers, RStartsAndStopsTheMovieAtTheWindowSize) {
  g_ScreenWidth = 320;
  g_ScreenHeight = 200;
  testing::internal::CaptureStderr();
  onKeyDown(app(), 'R');
  EXPECT_TRUE(g_Recording);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Starting 320 x 200 capture to file: movie.avi\n");
  // The window says it too, for two seconds.
  EXPECT_EQ(app().text.feedback.current(), "[Movie] recording movie.avi");
  testing::internal::CaptureStderr();
  onKeyDown(app(), 'R');
  EXPECT_FALSE(g_Recording);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\n[Movie] stopped: 0 frames in movie.avi\n");
  EXPECT_EQ(app().text.feedback.current(), "[Movie] stopped: 0 frames in movie.avi");
  g_ScreenWidth = 1024;
  g_ScreenHeight = 768;
}

TEST_F(Handlers, ColourKeyTakesTheChosenColourOnlyOnOk) {
  g_ChooserAnswer = false;
  g_ChooserColour = BrushColor{1, 2, 3};
  onKeyDown(app(), 'c');
  EXPECT_EQ(g_BrushColor.b, 255);
  g_ChooserAnswer = true;
  onKeyDown(app(), 'c');
  EXPECT_EQ(g_BrushColor.r, 1);
  EXPECT_EQ(g_BrushColor.g, 2);
  EXPECT_EQ(g_BrushColor.b, 3);
}

TEST_F(Handlers, BackslashPrintsTheView) {
  VM::rotation() = Tuple4f(0.0f, 0.5f, 0.0f, 0.866025f);
  VM::translation() = Tuple3f(-0.479f, -0.408f, -2.263f);
  testing::internal::CaptureStderr();
  onKeyDown(app(), '\\');
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "(0,0.5,0,0.866025)\n(-0.479,-0.408,-2.263)\n");
}

TEST_F(Handlers, QuitEndsWithStatusZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(onKeyDown(app(), 'q'), testing::ExitedWithCode(0), "");
}

TEST_F(Handlers, FileCommandFailuresAreShownAndSurvived) {
  EXPECT_TRUE(runFileCommand(app().hooks, [] {}));
  EXPECT_TRUE(g_Reports.empty());

  const std::vector<void (*)()> failures = {
      [] { Vantor::Errors::fatal("loadImage<> - cannot open file (%s)", "paintmap.png"); },
      [] { throw CCorbelException("corbel"); }, [] { throw CBrindleException("brindle"); },
      [] { throw CCoreException("core"); }};
  for (auto fail : failures) EXPECT_FALSE(runFileCommand(app().hooks, fail));
  EXPECT_EQ(g_Reports, (std::vector<std::string>{"loadImage<> - cannot open file (paintmap.png)",
                                                 "corbel", "brindle", "core"}));
}

}  // namespace
