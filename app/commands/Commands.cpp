/*
 * Turns key presses into actions on the application. onKeyDown offers a key to the layer commands
 * first, then dispatches it through one switch: simple toggles flip their flag in place, longer
 * actions call the helpers before it. Saves, loads and exports run through runFileCommand, so that
 * a failure is shown and the program goes on. Work that belongs to a frame, such as the shot or
 * the eyedropper, is only flagged here and done when the frame is drawn.
 */
#include "app/commands/Commands.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/commands/Capture.h"
#include "app/commands/LayerCommands.h"
#include "app/commands/PaintExport.h"
#include "app/commands/SelectionCommands.h"
#include "app/input/ViewManipulator.h"
#include "app/text/BrushStatus.h"
#include "app/view/ViewFraming.h"
#include "vantor/SimpleUI/SimpleUI.h"

namespace {

// The rotation (x, y, z, w) and the translation of the view, one line each.
void printView() {
  const Vantor::Math::Tuple4f& r = ViewManipulator::rotation();
  const Vantor::Math::Tuple3f& t = ViewManipulator::translation();
  std::fprintf(stderr, "(%g,%g,%g,%g)\n(%g,%g,%g)\n", r[0], r[1], r[2], r[3], t[0], t[1], t[2]);
}

// Ctrl+Z and Ctrl+Y arrive as these control characters; Ctrl+Shift+Z as Ctrl+Z.
constexpr uint8_t kCtrlS = 19;
// Ctrl with a letter arrives as the letter's place in the alphabet: S is 19, Y is 25, Z is 26.
constexpr uint8_t kCtrlY = 25;
constexpr uint8_t kCtrlZ = 26;

// `value` moved by `step` tenths, kept in [0, 1] on the tenths.
double stepTenths(double value, int step) {
  // Rounding on whole tenths keeps repeated steps from drifting: 0.7 up one is round(8.0) / 10 =
  // 0.8. A value off the grid lands on it, 0.25 up one giving 0.4, and 1.0 up one is held at 1.0.
  return std::min(1.0, std::max(0.0, std::round(value * 10.0 + step) / 10.0));
}

// What the step is, while it is the next one to undo (or redo).
std::string stepName(const PaintHistory::StepInfo* step) {
  return step != nullptr ? step->what : std::string();
}

void undoStroke(Feedback& feedback) {
  // The name is copied before the undo, because afterwards nextUndo refers to another step.
  const std::string what = stepName(g_PaintTree->paintHistory().nextUndo());
  if (g_PaintTree->undo()) {
    feedback.say("[Undo] %s undone (%d left to undo)", what.c_str(),
                 g_PaintTree->paintHistory().undoSteps());
  } else {
    feedback.say("[Undo] nothing to undo");
  }
}

void redoStroke(Feedback& feedback) {
  // Taken before the redo for the same reason as in undoStroke.
  const std::string what = stepName(g_PaintTree->paintHistory().nextRedo());
  if (g_PaintTree->redo()) {
    feedback.say("[Redo] %s redone (%d left to redo)", what.c_str(),
                 g_PaintTree->paintHistory().redoSteps());
  } else {
    feedback.say("[Redo] nothing to redo");
  }
}

void stepHardness(Application& app, int step) {
  app.brush.hardness = stepTenths(app.brush.hardness, step);
  app.text.feedback.say("[Brush] hardness %.1f", app.brush.hardness);
}

void stepOpacity(Application& app, int step) {
  app.brush.opacity = stepTenths(app.brush.opacity, step);
  app.text.feedback.say("[Brush] opacity %.1f", app.brush.opacity);
}

void stepRadius(Application& app, double step) {
  g_BrushRadius += step;
  // The fine step of 0.00001 needs five decimals; with three the message would usually look
  // unchanged. The limit of 1e-4 lies between the fine and the coarse step.
  app.text.feedback.say(std::fabs(step) < 1e-4 ? "[Brush] radius %.5f" : "[Brush] radius %.3f",
                        g_BrushRadius);
}

// Key y: no plane, then the planes across x, y and z through the centre of the model's box.
void cycleMirror(Application& app) {
  // The axis runs -1, 0, 1, 2 and back to -1, where -1 means no plane.
  setMirrorAxis(app, app.brush.mirror.axis == 2 ? -1 : app.brush.mirror.axis + 1);
  app.text.feedback.say("[Brush] mirror %s", formatMirrorPlane(app.brush.mirror).c_str());
}

void chooseColour(Application& app) {
  // A cancelled dialog leaves the colour as it is and says nothing.
  if (!app.hooks.chooseColor(g_BrushColor)) return;
  app.text.feedback.say("[Brush] colour %d %d %d", g_BrushColor.r, g_BrushColor.g, g_BrushColor.b);
}

void toggleMovie(Application& app) {
  if (g_Recording) {
    app.movie.stop();
    app.text.feedback.say("[Movie] stopped: %d frames in %s", app.movie.frameCount(),
                          app.movie.fileName().c_str());
  } else {
    // The movie is started with the window size of this moment.
    app.movie.start(g_ScreenWidth, g_ScreenHeight);
    app.text.feedback.show("[Movie] recording " + app.movie.fileName());
  }
}

// The export of key E or G; its console line is the export's own.
void exportModel(Application& app, const char* fileName) {
  // The message appears only after a successful export; a failure has by then been shown by the
  // error hook.
  if (runFileCommand(app.hooks, [&] { exportPaintedMesh(fileName, app.unlitExport); }))
    app.text.feedback.show(std::string("[export] wrote ") + fileName);
}

void frameModel(Application& app) {
  // Only the translation is replaced, so the model keeps its rotation. The sides are divided as
  // doubles: 1280 by 720 gives 1.78, where integers would give 1.
  ViewManipulator::translation() =
      framingTranslation(app.modelBox, double(g_ScreenWidth) / double(g_ScreenHeight), 2.0 / 3.0);
  app.text.feedback.say("[View] model framed");
}

}  // namespace

void setMirrorAxis(Application& app, int axis) {
  MirrorPlane& plane = app.brush.mirror;
  plane.axis = axis;
  // Choosing an axis puts the plane back at the centre of the model's box, so a position it was
  // given earlier is lost.
  if (plane.on()) plane.offset = app.modelBox.centre(plane.axis);
}

void onKeyDown(Application& app, uint8_t key) {
  Feedback& feedback = app.text.feedback;
  // Returns whether the command succeeded, which the cases below use to decide if there is a
  // result to show.
  const auto runFile = [&app](const std::function<void()>& command) {
    return runFileCommand(app.hooks, command);
  };
  // A key the layer commands accept is used up and does not reach the switch, so they take
  // precedence over a case with the same key. Before the paint tree exists they are not asked.
  if (g_PaintTree != nullptr && onLayerKey(feedback, key)) return;
  switch (key) {
    case 'q':
      // A movie being recorded is finished first, so that it plays; a clean end leaves
      // no recovery file.
      if (g_Recording) app.movie.stop();
      endSession(app);
      // std::exit does not unwind the stack, so local objects up the call chain are not destroyed;
      // the movie and the session must be finished before it.
      std::exit(0);
    // Shows from the next glClear on; nothing is redrawn here.
    case '1': glClearColor(0.0f, 0.0f, 0.0f, 0.0f); break;
    case '2': glClearColor(1.0f, 1.0f, 1.0f, 0.0f); break;
    case '3': glClearColor(0.1f, 0.1f, 0.1f, 0.0f); break;
    case '?':
      if (g_Selection.node != nullptr) reportSelection(g_Selection, *g_Cube, g_PaintTree);
      break;
    case 'm':
      // Key / prints the same report without this call first.
      g_PaintTree->sendToGPU();
      g_PaintTree->printMemoryReport();
      break;
    case ' ':
      g_PaintMode = !g_PaintMode;
      feedback.say("[Paint mode] %s", g_PaintMode ? "on" : "off");
      break;
    case 'c': chooseColour(app); break;
    case 'f': g_ShowTree = !g_ShowTree; break;
    case 'w': g_Wireframe = !g_Wireframe; break;
    case '+': stepRadius(app, 0.001); break;
    case '-': stepRadius(app, -0.001); break;
    // Keys 6 and 9 step a hundred times finer than + and -.
    case '6': stepRadius(app, 0.00001); break;
    case '9': stepRadius(app, -0.00001); break;
    case 'z': g_ShowAllTiles = !g_ShowAllTiles; break;
    case 't': g_ShowCellTiles = !g_ShowCellTiles; break;
    case 'd': g_ShowTileMap = !g_ShowTileMap; break;
    case '!': runFile([] { g_PaintTree->rebindPrograms(); }); break;
    case 'x': g_ShowSamples = !g_ShowSamples; break;
    case '|':
      // While the tree view is shown the command is refused with a beep, and the paint is not
      // touched.
      if (g_ShowTree) {
        app.hooks.beep();
      } else {
        runFile([] { g_PaintTree->fixupAdaptivePaint(); });
      }
      break;
    // Only a request: serveCaptureRequests takes the shot at the end of the frame, when the back
    // buffer holds the finished picture.
    case '*': app.shotPending = true; break;
    case 's':
      // The line exists only within this if. A cancelled save also counts as success, so its line
      // is shown here too.
      if (std::string line; runFile([&line] { line = savePaintMap(); })) feedback.show(line);
      break;
    case 'l':
      if (std::string note; runFile([&note] { note = loadPaintMap(); })) {
        // A note goes to the console only; the window gets the line below in either case.
        if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
        feedback.say("[Paint map] loaded %s", g_PaintMapFile.c_str());
      }
      break;
    case 'S':
    case kCtrlS:
      // Unlike the small s, which saves the paint map alone, these keys save the session.
      if (std::string line; runFile([&app, &line] { line = saveSession(app); }))
        feedback.show(line);
      break;
    case 'E': exportModel(app, app.exportFile.c_str()); break;
    case 'G': exportModel(app, "painted.glb"); break;
    case 'R': toggleMovie(app); break;
    case '[':
    case ']':
      // Both brackets do the same, and without a selected node they do nothing.
      if (g_Selection.node != nullptr) refineSelection(g_Selection, *g_PaintTree);
      break;
    case '\\': printView(); break;
    case '/': g_PaintTree->printMemoryReport(); break;
    case kCtrlZ:
      // The character is the same with and without Shift, so the modifier state has to tell redo
      // from undo.
      if (Vantor::SimpleUI::keyModifiers() & Vantor::SimpleUI::kShiftKey) {
        redoStroke(feedback);
      } else {
        undoStroke(feedback);
      }
      break;
    case kCtrlY: redoStroke(feedback); break;
    case '{': stepHardness(app, -1); break;
    case '}': stepHardness(app, 1); break;
    case '<': stepOpacity(app, -1); break;
    case '>': stepOpacity(app, 1); break;
    case 'e':
      // The frame picks the surface under the mouse and reads the paint there.
      app.stroke.eyedrop = true;
      // The position is stored now, since the mouse may have moved on by the time the frame
      // handles the request.
      app.stroke.eyedropAt = WindowPoint{Vantor::SimpleUI::mouseX(), Vantor::SimpleUI::mouseY()};
      break;
    case 'y': cycleMirror(app); break;
    case 'Y':
      // Handled like the eyedropper: a flag and the mouse position of the key press.
      app.stroke.placeMirror = true;
      app.stroke.placeMirrorAt =
          WindowPoint{Vantor::SimpleUI::mouseX(), Vantor::SimpleUI::mouseY()};
      break;
    case 'b':
      app.brush.visibleOnly = !app.brush.visibleOnly;
      feedback.say("[Brush] visible surface only %s", app.brush.visibleOnly ? "on" : "off");
      break;
    case 'n':
      app.blendFaces = !app.blendFaces;
      feedback.say("[View] tiles blended where the face changes: %s",
                   app.blendFaces ? "on" : "off");
      break;
    case 'o':
      restoreView(app.startView);
      feedback.say("[View] start-up view");
      break;
    case 'v': frameModel(app); break;
    case 'h': app.text.showKeys = !app.text.showKeys; break;
    default: break;
  }
}
