// Cost of the frame of each view on one mesh at one octree depth at 1024 x 768: the
// normal view with and without the wireframe and the tree view, each against a
// reference frame measured in the same run, the same mesh drawn lit with a plain 2D
// texture of the tile map's size (texture coordinates from the position). Every frame
// ends with glFinish. The whole run happens twice, at llvmpipe's own thread count and
// at 2 threads. Needs a display; runs from the repository root (paint.cg, cg/),
// wherever it is started.
// Usage: bench_frame [--mesh path] [--depth d] [frames per case, default 300]
//        (default models/knot.mesh at depth 6)

#include <GL/freeglut.h>

#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "app/AppState.h"
#include "app/Frame.h"
#include "app/ViewManipulator.h"
#include "app/World.h"
#include "gputree/CgPrograms.h"
#include "tests/support/GlContext.h"
#include "tiles/TileManager.h"

namespace {

// The window and the GL state as start-up makes them, with its first view.
void setUpWindow() {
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

// The frame of the app in one view.
std::function<void()> frameOf(bool tree, bool wireframe) {
  return [tree, wireframe] {
    g_ShowTree = tree;
    g_Wireframe = wireframe;
    drawFrame();
  };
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

  const GLuint tex = referenceTexture(g_PaintTree->tileManager().resolution());
  const std::vector<BenchResult> results =
      timeAgainstReference([tex] { drawReference(tex); },
                           {{"normal view", frameOf(false, false)},
                            {"normal view + wireframe", frameOf(false, true)},
                            {"tree view", frameOf(true, false)}},
                           args.frames);
  printSceneLine(args, scene);
  std::printf("frame %d x %d, %d frames per case, glFinish per frame\n", g_ScreenWidth,
              g_ScreenHeight, args.frames);
  printResults(results);
  return 0;
}
