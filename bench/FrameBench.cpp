// Cost of the frame of each view on one mesh at one octree depth at 1024 x 768: the
// normal view with and without the on-screen text, with the wireframe, and the tree
// view, each against a reference frame measured in the same run, the same mesh drawn
// lit with a plain 2D texture of the tile map's size (texture coordinates from the
// position). Every frame ends with glFinish. Then the cost of painting: frames that
// serve a slow paint drag (one dab a frame) and a fast one (75 pixels of mouse path a
// frame, sub-sampled into dabs at half the brush's screen radius, each picked on the
// surface, painted in one stroke), plain and mirrored, and the end of a stroke (its
// release: the read-back of the paint and the undo step), against the same reference.
// Then the painter's view: a hover frame (the pointer over the model in paint mode:
// the depth read under it and the brush outline), the tiles blended where the face
// changes, a fast drag of the visible surface only, and the model seen from four
// times as far (its tiles minified and averaged), each against the reference frame of
// its view. Then the layers: the normal-view frame and the fast drag frame (a stroke on
// the bottom layer, every layer above it composited again over what it touched) with 1,
// 4 and 16 layers, and the memory the layers take beside the paint targets (their
// render targets, and the process's resident size). The load average is printed before
// and after. Last, the frame with the panel against the frame without it.
// The whole run happens twice, at llvmpipe's own thread count and at 2 threads. Needs a display;
// runs from the repository root (paint.cg, cg/), wherever it is started. Usage: bench_frame [--mesh
// path] [--depth d] [frames per case, default 300]
//        (default models/knot.mesh at depth 6)

#include <GL/freeglut.h>
#include <unistd.h>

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
#include "vantor/SimpleUI/SimpleUI.h"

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

// The frames of the painter's view, in the normal view with the text, against the
// reference of their view: the plain frame, hovering and blended faces in the same
// rounds; a fast drag painting all the surface and one painting the visible surface
// only in the same rounds; the model four times as far.
std::vector<BenchResult> painterViewFrames(Application& app, const std::function<void()>& reference,
                                           CFont* font, int frames) {
  namespace UI = Vantor::SimpleUI;
  g_ShowTree = g_Wireframe = false;
  g_Font = font;
  g_PaintMode = true;
  std::vector<BenchResult> results;
  const auto timed = [&](const char* name, const std::function<void()>& frame) {
    results.push_back(timeAgainstReference(reference, {{name, frame}}, frames)[1]);
  };

  // In the same rounds: the plain frame, the pointer resting on the model (every frame
  // reads the depth under it and outlines the brush there), the faces blended.
  const std::vector<BenchResult> same = timeAgainstReference(reference,
                                                             {{"normal view + text (pointer away)",
                                                               [&app] {
                                                                 UI::onEntry(GLUT_LEFT);
                                                                 drawFrame(app);
                                                               }},
                                                              {"hover frame (brush outline)",
                                                               [&app] {
                                                                 UI::onPassiveMotion(462, 330);
                                                                 drawFrame(app);
                                                               }},
                                                              {"normal view, faces blended",
                                                               [&app] {
                                                                 UI::onEntry(GLUT_LEFT);
                                                                 app.blendFaces = true;
                                                                 drawFrame(app);
                                                                 app.blendFaces = false;
                                                               }}},
                                                             frames);
  results.assign(same.begin() + 1, same.end());
  UI::onEntry(GLUT_LEFT);

  // One fast drag, its frames painting all the surface or the visible surface only in
  // alternate rounds: the view of the frame before is what the eye saw.
  drawFrame(app);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, double(g_ScreenWidth) / double(g_ScreenHeight), 0.1, 1000.0);
  ViewManipulator::loadViewMatrix();
  const StrokeView seen = app.strokeView.capture();
  beginDrag();
  const std::vector<BenchResult> drags =
      timeAgainstReference(reference,
                           {{"fast paint drag",
                             [&app] {
                               g_PaintTree->paintMap().setStrokeView(nullptr);
                               moveDrag(75);
                               drawFrame(app);
                             }},
                            {"fast paint drag, visible surface only",
                             [&app, &seen] {
                               g_PaintTree->paintMap().setStrokeView(&seen);
                               moveDrag(75);
                               drawFrame(app);
                             }}},
                           frames);
  g_PaintTree->endStroke();
  g_PaintTree->paintMap().setStrokeView(nullptr);
  results.insert(results.end(), drags.begin() + 1, drags.end());

  Vantor::Math::Tuple3f& t = ViewManipulator::translation();
  const Vantor::Math::Tuple3f kept = t;
  t[2] *= 4.0f;
  timed("model 4x as far (tiles minified)", [&app] { drawFrame(app); });
  t = kept;
  return results;
}

// With 1, 4 and 16 layers (the ones above the bottom multiply, add and normal at 0.8 in
// turn, each with paint), the normal-view frame without the text and the fast drag on the bottom
// layer (every layer composited again over the tiles it touches) and on the top one (the layers
// below it are kept composited) against the reference, and the layers' GPU memory.
void layerFrames(Application& app, const std::function<void()>& reference, CFont* font,
                 int frames) {
  g_ShowTree = g_Wireframe = false;
  g_Font = font;
  PaintMap& paint = g_PaintTree->paintMap();
  std::vector<BenchResult> results;
  for (const int count : {1, 4, 16}) {
    while (paint.layers().count() < count) {
      paint.addLayer();
      const int i = paint.layers().current();
      LayerSettings s = paint.layers().settings(i);
      s.mode = BlendMode(i % 3);
      s.opacity = 0.8;
      paint.setLayerSettings(i, s);
      // Paint on every layer: a stroke of the fast drag.
      beginDrag();
      for (int f = 0; f < 4; ++f) {
        moveDrag(75);
        drawFrame(app);
      }
      g_PaintTree->endStroke();
    }
    const double gpu = double(paint.layers().bytes()) / (1024.0 * 1024.0);
    const std::string layers = std::to_string(count) + (count == 1 ? " layer" : " layers");
    // The frame without the text, whose status names the layer once there are two.
    results.push_back(timeAgainstReference(reference,
                                           {{"normal view, " + layers,
                                             [&app] {
                                               g_Font = nullptr;
                                               drawFrame(app);
                                             }}},
                                           frames)[1]);
    g_Font = font;
    // One stroke on the bottom and one on the top layer, each timed in its own rounds.
    std::vector<int> current{0};
    if (count > 1) current.push_back(count - 1);
    for (const int layer : current) {
      paint.selectLayer(layer);
      beginDrag();
      results.push_back(
          timeAgainstReference(reference,
                               {{"fast paint drag, " + layers + (layer == 0 ? ", bottom" : ", top"),
                                 [&app] {
                                   moveDrag(75);
                                   drawFrame(app);
                                 }}},
                               frames)[1]);
      g_PaintTree->endStroke();
    }
    std::printf("%s: %.1f MB of layer targets beside the paint targets\n", layers.c_str(), gpu);
  }
  printResults(results);
  const int size = paint.target(0)->width();
  std::printf(
      "paint map %d x %d: %.2f MB a layer (RGBA8), composite targets and ground %.2f MB "
      "once there are two (GPU textures; llvmpipe keeps them in system memory)\n",
      size, size, double(size) * size * 4 / (1024.0 * 1024.0),
      4.0 * double(size) * size * 4 / (1024.0 * 1024.0));
}

// The normal view with the text, the panel shown and hidden in the same rounds.
void panelFrames(Application& app, const std::function<void()>& reference, CFont* font,
                 int frames) {
  g_ShowTree = g_Wireframe = false;
  g_Font = font;
  if (!app.panel.ready()) app.panel.init(true, 1.0f);
  const auto frame = [&app](bool shown) {
    return [&app, shown] {
      if (app.panel.shown() != shown) app.panel.toggle();
      drawFrame(app);
    };
  };
  const std::vector<BenchResult> timed =
      timeAgainstReference(reference,
                           {{"normal view + text, panel hidden", frame(false)},
                            {"normal view + text, panel shown", frame(true)}},
                           frames);
  printResults(std::vector<BenchResult>(timed.begin() + 1, timed.end()));
  std::printf("panel: %+.1f %% of the frame without it\n",
              100.0 * (timed[2].ratio / timed[1].ratio - 1.0));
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
  std::printf("load average before: %s\n", loadAverage().c_str());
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

  const std::vector<BenchResult> painter = painterViewFrames(app, reference, font, args.frames);
  printResults(painter);
  std::printf(
      "measured in the same rounds: hover %+.1f %%, blending %+.1f %% of the plain "
      "frame; visible surface only %+.1f %% of the plain drag frame\n",
      100.0 * (painter[1].ratio / painter[0].ratio - 1.0),
      100.0 * (painter[2].ratio / painter[0].ratio - 1.0),
      100.0 * (painter[4].ratio / painter[3].ratio - 1.0));
  layerFrames(app, reference, font, args.frames);
  panelFrames(app, reference, font, args.frames);
  std::printf("load average after: %s\n", loadAverage().c_str());
  return 0;
}
