// Cost of the frame on the bundled knot (octree depth 6) at 1024 x 768: the normal
// view with and without the on-screen text, with the wireframe, and the tree view,
// each against a reference
// frame measured in the same run, the same mesh drawn lit with a plain 2D texture of
// the tile map's size (texture coordinates from the position). Every frame ends with
// glFinish. Then the cost of painting: frames that serve a slow paint drag (one dab a
// frame) and a fast one (75 pixels of mouse path a frame, sub-sampled into dabs at half the brush's
// screen radius, each picked on the surface, painted in one stroke), plain and mirrored, and the
// end of a stroke (its release: the read-back of the paint and the undo step), each against the
// same reference. Run from anywhere; it works in the repository root (paint.cg, cg/).
// Usage: bench_frame [frames per case, default 300]

#include <GL/freeglut.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "app/AppState.h"
#include "app/Frame.h"
#include "app/OnScreenText.h"
#include "app/StrokePath.h"
#include "app/ViewManipulator.h"
#include "app/World.h"
#include "gputree/CgPrograms.h"
#include "painttree/SurfaceOctree.h"
#include "tests/support/GlContext.h"
#include "tiles/TileManager.h"

namespace {

constexpr int kDepth = 6;

// The window, the GL state and the whole build, as start-up makes them.
void setUp() {
  if (chdir(QUILTMAP_SOURCE_DIR) != 0) std::exit(1);
  testsupport::ensureGlContext(g_ScreenWidth, g_ScreenHeight, "Quiltmap");
  ViewManipulator::reshape(g_ScreenWidth, g_ScreenHeight);
  ViewManipulator::rotation() = Vantor::Math::Tuple4f(-0.0006f, -0.9992f, -0.0349f, 0.0185f);
  ViewManipulator::translation() = Vantor::Math::Tuple3f(-0.479f, -0.408f, -2.263f);
  ViewManipulator::centre() = Vantor::Math::Tuple3f(0.5f, 0.5f, 0.5f);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glEnable(GL_NORMALIZE);
  const GLfloat diffuse[4] = {234.0f / 255.0f, 220.0f / 255.0f, 161.0f / 255.0f, 1.0f};
  glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  initCgPrograms();
  setCgPath("./cg");

  g_Mesh = new Mesh("models/knot.mesh");
  g_Mesh->uploadBuffers(false);
  OctreeSettings settings;
  settings.maxDepth = kDepth;
  SurfaceOctree* built =
      buildSurfaceOctree(g_Mesh->polygonList(false), 1u << (kDepth + 2), settings).release();
  g_Cube = built->cube.get();
  g_PaintTree = built->tree.get();
}

// A texture of w x w texels of some colours, for the reference frame.
GLuint referenceTexture(int w) {
  std::vector<unsigned char> texels(size_t(w) * size_t(w) * 4);
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<unsigned char>(i * 37);
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, w, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  return tex;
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

// Milliseconds per frame over `frames` frames after a few unmeasured ones.
double timeFrames(int frames, const std::function<void()>& frame) {
  for (int i = 0; i < 5; ++i) frame();
  glFinish();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    frame();
    glFinish();
  }
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / frames;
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
  addStrokePoint(x, 420);
}

void moveFastDrag() { moveDrag(75); }

void beginFastDrag() {
  g_Drag = Drag::Paint;
  beginStrokePath(349, 420);
}

// Milliseconds per stroke end, each after a stroke of four drag frames.
double timeStrokeEnds(int strokes) {
  double spent = 0.0;
  for (int s = 0; s < strokes; ++s) {
    beginFastDrag();
    for (int f = 0; f < 4; ++f) {
      moveFastDrag();
      drawFrame();
    }
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    g_PaintTree->paintMap().endStroke();
    glFinish();
    spent +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  return spent / strokes;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  if (frames < 1) {
    std::fprintf(stderr, "usage: bench_frame [frames per case]\n");
    return 1;
  }
  setUp();
  const int w = g_PaintTree->tileManager().resolution();
  const GLuint tex = referenceTexture(w);

  // The text is drawn only while g_Font is set: the cases without it hide the font.
  createTextResources();
  CFont* const font = g_Font;
  struct Case {
    const char* name;
    bool tree, wireframe, text;
  };
  const Case cases[] = {{"normal view", false, false, false},
                        {"normal view + text", false, false, true},
                        {"normal view + wireframe", false, true, false},
                        {"tree view", true, false, false}};
  constexpr size_t kCases = sizeof cases / sizeof cases[0];

  // The reference and the cases take turns in rounds of frames / 20, so that the load
  // of the machine, which drifts, falls on all of them alike; each reports its median.
  constexpr int kRounds = 20;
  const int perRound = std::max(1, frames / kRounds);
  std::vector<double> reference;
  std::vector<std::vector<double>> rounds(kCases);
  for (int round = 0; round < kRounds; ++round) {
    reference.push_back(timeFrames(perRound, [tex] { drawReference(tex); }));
    for (size_t i = 0; i < kCases; ++i) {
      g_ShowTree = cases[i].tree;
      g_Wireframe = cases[i].wireframe;
      g_Font = cases[i].text ? font : nullptr;
      rounds[i].push_back(timeFrames(perRound, &drawFrame));
    }
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };

  const double ref = median(reference);
  std::printf("\nframe at %d x %d, tile map %d x %d, %d rounds of %d frames per case\n",
              g_ScreenWidth, g_ScreenHeight, w, w, kRounds, perRound);
  std::printf("%-26s %10s %8s\n", "case", "ms/frame", "ratio");
  std::printf("%-26s %10.3f %8.2f\n", "reference (textured mesh)", ref, 1.0);
  for (size_t i = 0; i < kCases; ++i) {
    const double ms = median(rounds[i]);
    std::printf("%-26s %10.3f %8.2f\n", cases[i].name, ms, ms / ref);
  }
  // The text against the normal view of the same round, measured right before it.
  std::vector<double> textShare;
  for (int round = 0; round < kRounds; ++round) {
    textShare.push_back(rounds[1][size_t(round)] / rounds[0][size_t(round)] - 1.0);
  }
  std::printf("text: %+.1f %% of the normal view's frame (median of the rounds)\n",
              100.0 * median(textShare));

  // Painting, in the normal view with the text.
  g_ShowTree = g_Wireframe = false;
  g_Font = font;
  const struct {
    const char* name;
    int step;
    bool mirror;
  } kDrags[] = {{"slow paint drag (1 dab)", 1, false},
                {"fast paint drag", 75, false},
                {"fast paint drag, mirrored", 75, true}};
  for (const auto& d : kDrags) {
    g_Mirror = d.mirror;
    beginFastDrag();
    const int step = d.step;
    const double ms = timeFrames(frames, [step] {
      moveDrag(step);
      drawFrame();
    });
    g_PaintTree->paintMap().endStroke();
    std::printf("%-26s %10.3f %8.2f\n", d.name, ms, ms / ref);
  }
  g_Mirror = false;
  const double end = timeStrokeEnds(std::max(1, frames / 20));
  std::printf("%-26s %10.3f %8.2f   (brush radius %.3f: %.1f pixels on screen)\n",
              "stroke end (release)", end, end / ref, g_BrushRadius,
              screenRadius(g_BrushCenter, g_BrushRadius, g_ScreenHeight));
  return 0;
}
