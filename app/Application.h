#pragma once
// The running program's own state beside the process-wide settings, state and objects
// of Globals.h: the brush options, the stroke request, the capture requests and the
// movie recorder, the views' buffers and picker, the on-screen text and the platform
// hooks of the commands. The entry point makes the one object before start-up; it is
// destroyed at process exit, which finishes a movie still open. Main thread only.
#include <string>
#include <vector>

#include "app/BrushOptions.h"
#include "app/commands/CommandHooks.h"
#include "app/commands/MovieCapture.h"
#include "app/commands/Session.h"
#include "app/input/StrokeRequest.h"
#include "app/panel/Panel.h"
#include "app/text/OnScreenText.h"
#include "app/view/HoverCursor.h"
#include "app/view/PickPass.h"
#include "app/view/TreeView.h"
#include "app/view/ViewDepthCapture.h"
#include "app/view/ViewFraming.h"
#include "mesh/MeshBox.h"

struct SurfaceOctree;
class BuildWindow;

struct Application {
  // The command line, argv[0] first (with the model the chooser gave, if any).
  std::vector<std::string> arguments;
  // The hooks of the platform (tests replace them before the handlers run).
  CommandHooks hooks = platformCommandHooks();
  BrushOptions brush;
  StrokeRequest stroke;
  // Key *: a shot of the next frame, taken once it is drawn.
  bool shotPending = false;
  MovieCapture movie{hooks};
  // The file of the export (key E; --export) and whether a glTF export is unlit
  // (--unlit).
  std::string exportFile = "painted.ply";
  bool unlitExport = false;
  SurfacePicker picker;
  HoverCursor hover;
  // The view at the start of a stroke of the visible surface only.
  ViewDepthCapture strokeView;
  // The model's bounding box (mirror planes through its centre, key v) and the view the
  // window opened with (key o), set by start-up.
  MeshBox modelBox;
  SavedView startView;
  // Key n (--blend-faces): the normal view blends the tiles of two faces where the
  // chosen face changes.
  bool blendFaces = false;
  TreeViewBuffers treeView;
  OnScreenText text;
  // The painter's panel (made by start-up with the window).
  Panel panel;
  // The sampled surface and the octree that g_Cube and g_PaintTree show, made by
  // start-up and never destroyed (null before).
  SurfaceOctree* surface = nullptr;
  // The session file, its recovery file and the autosave; the ray-grid resolution the
  // build ran with.
  SessionState session;
  int32_t buildMaxres = 0;
  // The window's progress display while the model loads and builds (null otherwise).
  BuildWindow* building = nullptr;
};

// The application the view manipulator's slots hand their events to; set by the
// entry point (tests set their own), null before.
extern Application* g_Application;
