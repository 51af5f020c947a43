// Cost of the frame of each view on one mesh at one octree depth at 1024 x 768: the
// normal view with and without the on-screen text, with the wireframe, and the tree
// view, each against a reference frame measured in the same run, the same mesh drawn
// lit with a plain 2D texture of the tile map's size (texture coordinates from the
// position). Every frame ends with glFinish. Then the cost of painting: frames that
// serve a slow paint drag (one dab a frame) and a fast one (75 pixels of mouse path a
// frame, sub-sampled into dabs at half the brush's screen radius, each picked on the
// surface, painted in one stroke), plain and mirrored, and the end of a stroke (its
// release: the read-back of the paint and the undo step), against the same reference.
// The whole run happens twice, at llvmpipe's own thread count and at 2 threads. Needs a display;
// runs from the repository root (paint.cg, cg/), wherever it is started. Usage: bench_frame [--mesh
// path] [--depth d] [frames per case, default 300]
//        (default models/knot.mesh at depth 6)

#include <GL/freeglut.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "app/Application.h"
#include "app/Globals.h"
#include "app/input/ViewManipulator.h"
#include "app/startup/WindowState.h"
#include "app/text/OnScreenText.h"
#include "app/view/Frame.h"
#include "gputree/CgPrograms.h"
#include "tests/support/GlContext.h"
#include "tiles/TileManager.h"

namespace {

// The application the frames are drawn for.
Application* s_App = nullptr;

// The window and the GL state as start-up makes them, with its first view.
void setUpWindow() {
  testsupport::ensureGlContext(g_ScreenWidth, g_ScreenHeight, "Quiltmap");
  ViewManipulator::reshape(g_ScreenWidth, g_ScreenHeight);
  setInitialView();
  ViewManipulator::centre() = Vantor::Math::Tuple3f(0.5f, 0.5f, 0.5f);
  setFixedGlState();
  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  initCgPrograms();
  setCgPath("./cg");
}

// The reference frame: cleared, lit, the mesh with the texture, nothing else.
void drawReference(GLuint tex) {
  glViewport(0, 0, g_ScreenWidth, g_ScreenHeight);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, double(g_ScreenWidth) / double(g_ScreenHeight), 0.1, 1000.0);
  ViewManipulator::loadViewMatrix();
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, tex);
  g_Mesh->draw();
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
}

// The frame of the app in one view; the text is drawn only while g_Font is set.
std::function<void()> frameOf(bool tree, bool wireframe, CFont* font) {
  return [tree, wireframe, font] {
    g_ShowTree = tree;
    g_Wireframe = wireframe;
    g_Font = font;
    drawFrame(*s_App);
  };
}

// The mouse of a paint drag across the model in the initial view, back and forth along
// y = 420: `step` pixels a frame (75 for a fast drag, between x = 349 and 499; 1 for a
// slow one, a single dab a frame).
void moveDrag(int step) {
  static int s_Step = 0;
  const int xs[] = {349, 349 + step, 349 + 2 * step, 349 + step};
  const int x = xs[s_Step++ % 4];
  g_PickPending = g_PaintPending = true;
  g_PickX = x;
  g_PickY = 420;
  s_App->stroke.path.add(x, 420);
}

void beginDrag() {
  s_App->stroke.drag = Drag::Paint;
  s_App->stroke.path.begin(349, 420);
}

// Milliseconds per stroke end, each after a fast stroke of four drag frames.
double timeStrokeEnds(int strokes) {
  double spent = 0.0;
  for (int s = 0; s < strokes; ++s) {
    beginDrag();
    for (int f = 0; f < 4; ++f) {
      moveDrag(75);
      drawFrame(*s_App);
    }
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    g_PaintTree->endStroke();
    glFinish();
    spent +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  return spent / strokes;
}

}  // namespace

int main(int argc, char** argv) {
  const BenchArgs args = parseBenchArgs(argc, argv, "bench_frame");
  if (runAtBothThreadCounts(argv)) return runsFailed();
  enterSourceDir();
  setUpWindow();
  const BenchScene scene = buildScene(args);
  g_Mesh = scene.mesh.get();
  g_Cube = scene.built->cube.get();
  g_PaintTree = scene.built->tree.get();

  static Application app;
  s_App = &app;
  createTextResources(app.text);
  CFont* const font = g_Font;
  const GLuint tex = referenceTexture(g_PaintTree->tileManager().resolution());
  const auto reference = [tex] { drawReference(tex); };
  const std::vector<BenchResult> views =
      timeAgainstReference(reference,
                           {{"normal view", frameOf(false, false, nullptr)},
                            {"normal view + text", frameOf(false, false, font)},
                            {"normal view + wireframe", frameOf(false, true, nullptr)},
                            {"tree view", frameOf(true, false, nullptr)}},
                           args.frames);
  printSceneLine(args, scene);
  std::printf("frame %d x %d, %d frames per case, glFinish per frame\n", g_ScreenWidth,
              g_ScreenHeight, args.frames);
  printResults(views);
  std::printf("text: %+.1f %% of the normal view's frame\n",
              100.0 * (views[2].ratio / views[1].ratio - 1.0));

  // Painting, in the normal view with the text: each drag is one stroke, timed against
  // the reference in its own rounds.
  const struct {
    const char* name;
    int step;
    MirrorPlane mirror;
  } kDrags[] = {{"slow paint drag (1 dab)", 1, {}},
                {"fast paint drag", 75, {}},
                {"fast paint drag, mirrored", 75, {0, 0.5}}};
  std::vector<BenchResult> painting;
  for (const auto& d : kDrags) {
    g_ShowTree = g_Wireframe = false;
    g_Font = font;
    app.brush.mirror = d.mirror;
    beginDrag();
    const int step = d.step;
    const std::vector<BenchResult> drag = timeAgainstReference(reference,
                                                               {{d.name,
                                                                 [step] {
                                                                   moveDrag(step);
                                                                   drawFrame(app);
                                                                 }}},
                                                               args.frames);
    g_PaintTree->endStroke();
    painting.push_back(drag[1]);
  }
  app.brush.mirror = MirrorPlane{};
  printResults(painting);
  const double end = timeStrokeEnds(std::max(1, args.frames / 20));
  std::printf("%-40s %10.3f %8.2f   (brush radius %.3f: %.1f pixels on screen)\n",
              "stroke end (release)", end, end / views[0].ms, g_BrushRadius,
              screenRadius(g_BrushCenter, g_BrushRadius, g_ScreenHeight));
  return 0;
}
