#include "app/startup/Startup.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/commands/Capture.h"
#include "app/commands/PaintExport.h"
#include "app/input/ViewManipulator.h"
#include "app/startup/BuildWindow.h"
#include "app/startup/DataFolder.h"
#include "app/startup/EventSlots.h"
#include "app/startup/SessionStartup.h"
#include "app/startup/WindowState.h"
#include "app/text/OnScreenText.h"
#include "app/view/ViewFraming.h"
#include "gputree/CgPrograms.h"
#include "mesh/MeshBox.h"
#include "mesh/MeshTriangles.h"
#include "painttree/SurfaceOctree.h"
#include "vantor/SimpleUI/HeadlessContext.h"
#include "vantor/SimpleUI/SimpleUI.h"
#include "vantor/System/Clock.h"
#include "vantor/System/Progress.h"
#include "vantor/System/Timer.h"

namespace {

// Whether a display server is named (DISPLAY or WAYLAND_DISPLAY set and not empty).
bool hasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// Reports a pending GL error by the check's name and goes on.
void checkGl(const char* message) {
  if (glGetError() != GL_NO_ERROR) std::fprintf(stderr, "%s\n", message);
}

// The mesh, its GPU copy (not for an export) and the view centre, then the build.
void loadAndBuild(Application& app, const StartupOptions& options, const DataPaths& data) {
  Vantor::System::Progress::phase("loading");
  g_Mesh = new Mesh(options.meshPath, MeshReader(options.reader));
  // An export run draws nothing: the mesh needs no GPU copy.
  if (!options.exportOnly) {
    Vantor::System::Progress::phase("uploading the mesh");
    g_Mesh->uploadBuffers(g_SmoothNormals);
  }
  ViewManipulator::centre() = Vantor::Math::Tuple3f(0.5f, 0.5f, 0.5f);
  app.modelBox = meshBox(*g_Mesh);

  std::fprintf(stderr,
               "\n ---------------- \n\n Loading may be quite long ...\n       please wait\n"
               "\n ---------------- \n\n");

  // The settings are checked before the clock starts: a refused depth or resolution
  // builds nothing, and only a build that completed reports its time.
  const int32_t maxres = buildResolution(g_MaxDepth, options.maxres);
  app.buildMaxres = maxres;
  const uint32_t buildStart = Vantor::System::time();

  // The kd-tree comes straight from the mesh's arrays and is freed after the sampling:
  // nothing after it asks the surface (the rebuilds, refinements, fix-ups and exports
  // read the samples, the octree and the mesh).
  OctreeSettings settings;
  settings.maxDepth = g_MaxDepth;
  settings.minCoverage = g_MinCoverage;
  settings.cellsFile = g_CellsFile;
  settings.paintSource = data.paintSource;
  settings.surfaceName = options.meshPath;
  settings.sampler = options.sampler;
  app.surface =
      buildSurfaceOctree(MeshTriangles(*g_Mesh, g_SmoothNormals), uint32_t(maxres), settings)
          .release();
  g_Cube = app.surface->cube.get();
  g_PaintTree = app.surface->tree.get();
  Vantor::System::printTimerReport("[total construction time]",
                                   Vantor::System::time() - buildStart);
  std::fflush(stdout);
}

}  // namespace

void runStartup(Application& app, StartupOptions options) {
  // Handlers first, then the window (which loads the extensions).
  app.exportFile = options.exportFile;
  app.unlitExport = options.unlit;
  app.brush.visibleOnly = options.visibleOnly;
  app.blendFaces = options.blendFaces;
  g_Application = &app;
  installApplicationHandlers();
  if (options.exportOnly && !hasDisplay()) {
    // An export with no display server (a build server): a surfaceless context in
    // place of the window, sized as the window would be.
    Vantor::SimpleUI::initHeadless();
    ViewManipulator::reshapeHandler(g_ScreenWidth, g_ScreenHeight);
  } else {
    ViewManipulator::install();
    Vantor::SimpleUI::init(g_ScreenWidth, g_ScreenHeight);
    // Closing the window ends the run cleanly, as q does.
    glutCloseFunc([] { endSession(*g_Application); });
    if (!options.exportOnly) app.panel.init(!options.noPanel, float(options.panelFont / 13.0));
  }

  setInitialView();
  checkGl("main - GL Error (0)");
  setFixedGlState();
  checkGl("main - GL Error (1)");

  // The data folder and the GPU programs are found before the mesh is loaded.
  initCgPrograms();
  const DataPaths data =
      findDataPaths(dataFolderCandidates(), options.cgPathGiven ? options.cgPath : std::string());
  std::fprintf(stderr, "* data folder is '%s'\n", data.folder.c_str());
  setCgPath(data.cgPath.c_str());
  checkGl("main - GL Error (2)");

  createTextResources(app.text, data.glyphSheet.c_str());

  std::printf("[q]     - quit\n");
  std::fflush(stdout);
  checkGl("main - GL Error (3)");

  // The session names the model and the build; the window shows the loading and the
  // build, and q or Escape cancels them.
  std::optional<SessionToRestore> session;
  if (options.exportOnly) {
    identifyModel(app, options.meshPath);
  } else {
    session = prepareSession(app, options);
  }
  try {
    std::optional<BuildWindow> progress;
    if (!options.exportOnly) progress.emplace();
    loadAndBuild(app, options, data);
  } catch (const BuildCancelled&) {
    std::fprintf(stderr, "\n* build cancelled\n");
    std::exit(0);
  }
  g_PaintTree->printMemoryReport();
  checkGl("main - GL Error (6)");

  // --export and --bake: the paint of --paint when given, written out, and the end.
  if (options.exportOnly) {
    if (options.paintGiven) loadPaintMap();
    // With --bake the export is the model in its own uvs with the baked textures.
    std::vector<BakedTexture> baked;
    if (!options.bakeFile.empty()) {
      baked = writeBakedPaint(options.bakeFile, options.bakeWidth, options.bakeHeight,
                              options.bakeDilation, options.meshPath);
    }
    if (options.exportGiven) {
      exportPaintedMesh(app.exportFile.c_str(), app.unlitExport, baked.empty() ? nullptr : &baked);
    }
    return;
  }

  // --paint FILE: the window opens with that paint when the file exists, as the paint
  // it starts from (no undo step; a file that does not fit is shown in the box and the
  // paint stays).
  if (options.paintGiven) {
    if (std::filesystem::exists(g_PaintMapFile)) {
      if (std::string note; runFileCommand(app.hooks, [&note] { note = openPaintMap(); })) {
        if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
        app.text.feedback.say("[Paint map] loaded %s", g_PaintMapFile.c_str());
      }
    } else {
      std::fprintf(stderr, "* %s does not exist yet: the paint starts from the normals\n",
                   g_PaintMapFile.c_str());
    }
  }

  // The session's layers, view and brush, or a new session file made now.
  if (session) {
    if (runFileCommand(app.hooks, [&] { restoreSession(app, session->data, session->file); }))
      app.text.feedback.say("[Session] opened %s", session->file.c_str());
  } else if (!app.session.file.empty()) {
    if (std::string line; runFileCommand(app.hooks, [&] { line = saveSession(app); }))
      app.text.feedback.show(line);
  } else {
    markSessionSaved(app);
  }

  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  app.startView = currentView();
  app.session.running = true;
  Vantor::SimpleUI::loop();
}
