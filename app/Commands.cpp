/*
 * Turns key presses into changes of the shared state or calls on the paint tree, the view and the
 * capture. Most keys only flip a flag or move a number that a later frame reads, while undo, redo,
 * save, load and export act at once. Commands that may fail on a file go through runFileCommand,
 * which passes the failure to a hook. The beep and the colour chooser are reached through the same
 * hook table, so they can be replaced without touching the switch.
 */
#include "app/Commands.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/Capture.h"
#include "app/MovieCapture.h"
#include "app/PaintExport.h"
#include "app/SelectionCommands.h"
#include "app/Settings.h"
#include "app/TopLevel.h"
#include "app/ViewManipulator.h"
#include "app/World.h"
#include "platform/dialogs/Beep.h"
#include "platform/dialogs/ColorDialog.h"
#include "vantor/SimpleUI/SimpleUI.h"

namespace {

void platformBeep() { Platform::beep(400, 100); }

bool platformChooseColor(BrushColor& colour) {
  Platform::Rgb rgb{colour.r, colour.g, colour.b};
  // The dialog works on the local copy, so a cancel returns with `colour` as it was.
  if (!Platform::chooseColor(rgb)) return false;
  colour = BrushColor{rgb.r, rgb.g, rgb.b};
  return true;
}

// The rotation (x, y, z, w) and the translation of the view, one line each.
void printView() {
  const Vantor::Math::Tuple4f& r = ViewManipulator::rotation();
  const Vantor::Math::Tuple3f& t = ViewManipulator::translation();
  std::fprintf(stderr, "(%g,%g,%g,%g)\n(%g,%g,%g)\n", r[0], r[1], r[2], r[3], t[0], t[1], t[2]);
}

// Ctrl+Z and Ctrl+Y arrive as these control characters; Ctrl+Shift+Z as Ctrl+Z.
constexpr uint8_t kCtrlY = 25;
// A control character is the letter's place in the alphabet: Y is 25, Z is 26.
constexpr uint8_t kCtrlZ = 26;

// `value` moved by `step` tenths, kept in [0, 1] on the tenths.
double stepTenths(double value, int step) {
  // Rounding to whole tenths keeps repeated steps from gathering binary error: 0.7 with step 1
  // gives 8 / 10 = 0.8. A value between tenths snaps, so 0.25 with step 1 gives round(3.5) / 10 =
  // 0.4, and 1.0 with step 1 gives 1.1, cut to 1.0.
  return std::min(1.0, std::max(0.0, std::round(value * 10.0 + step) / 10.0));
}

void undoStroke() {
  PaintMap& paint = g_PaintTree->paintMap();
  // The count is read after the step, so it tells what is still left.
  if (paint.undo()) {
    std::fprintf(stderr, "[Undo] stroke undone (%d left to undo)\n", paint.history().undoSteps());
  } else {
    std::fprintf(stderr, "[Undo] nothing to undo\n");
  }
}

void redoStroke() {
  PaintMap& paint = g_PaintTree->paintMap();
  if (paint.redo()) {
    std::fprintf(stderr, "[Redo] stroke redone (%d left to redo)\n", paint.history().redoSteps());
  } else {
    std::fprintf(stderr, "[Redo] nothing to redo\n");
  }
}

void stepHardness(int step) {
  g_BrushHardness = stepTenths(g_BrushHardness, step);
  std::fprintf(stderr, "[Brush] hardness %.1f\n", g_BrushHardness);
}

void stepOpacity(int step) {
  g_BrushOpacity = stepTenths(g_BrushOpacity, step);
  std::fprintf(stderr, "[Brush] opacity %.1f\n", g_BrushOpacity);
}

}  // namespace

CommandHooks g_CommandHooks = {&platformBeep, &platformChooseColor, &showFatalError};

bool runFileCommand(const std::function<void()>& command) {
  // The hook is read at each call, so a replaced one takes effect with the next command.
  return runReportingFailures(command, g_CommandHooks.reportError);
}

void onKeyDown(uint8_t key) {
  switch (key) {
    case 'q':
      // A movie being recorded is finished first, so that it plays.
      if (g_Recording) MovieCapture::stop();
      // exit does not return, so this case cannot fall into the next.
      std::exit(0);
    // Only GL state changes here; the colour shows at the next glClear of the colour buffer.
    case '1': glClearColor(0.0f, 0.0f, 0.0f, 0.0f); break;
    case '2': glClearColor(1.0f, 1.0f, 1.0f, 0.0f); break;
    case '3': glClearColor(0.1f, 0.1f, 0.1f, 0.0f); break;
    case '?':
      if (g_Selection.node != nullptr) reportSelection(g_Selection, *g_Cube, g_PaintTree);
      break;
    case 'm':
      // Unlike key /, which prints the same report without sending anything first.
      g_PaintTree->sendToGPU();
      g_PaintTree->printMemoryReport();
      break;
    case ' ': g_PaintMode = !g_PaintMode; break;
    case 'c': g_CommandHooks.chooseColor(g_BrushColor); break;
    case 'f': g_ShowTree = !g_ShowTree; break;
    case 'w': g_Wireframe = !g_Wireframe; break;
    // Coarse steps here, steps a hundred times finer on 6 and 9: from 0.02, + gives 0.021 and 6
    // gives 0.02001.
    case '+': g_BrushRadius += 0.001; break;
    case '-': g_BrushRadius -= 0.001; break;
    case '6': g_BrushRadius += 0.00001; break;
    case '9': g_BrushRadius -= 0.00001; break;
    case 'z': g_ShowAllTiles = !g_ShowAllTiles; break;
    case 't': g_ShowCellTiles = !g_ShowCellTiles; break;
    case 'd': g_ShowTileMap = !g_ShowTileMap; break;
    case '!': runFileCommand([] { g_PaintTree->rebindPrograms(); }); break;
    case 'x': g_ShowSamples = !g_ShowSamples; break;
    case '|':
      if (g_ShowTree) {
        g_CommandHooks.beep();
      } else {
        runFileCommand([] { g_PaintTree->fixupAdaptivePaint(); });
      }
      break;
    case '*': requestShot(); break;
    case 's': runFileCommand(&savePaintMap); break;
    case 'l': runFileCommand(&loadPaintMap); break;
    case 'E': runFileCommand([] { exportPaintedMesh(g_ExportFile.c_str()); }); break;
    case 'R':
      // start() sets this flag and stop() clears it, so one key does both. The window size passed
      // to start() stays the frame size for the whole movie.
      if (g_Recording) {
        MovieCapture::stop();
      } else {
        MovieCapture::start(g_ScreenWidth, g_ScreenHeight);
      }
      break;
    case '[':
    case ']':
      if (g_Selection.node != nullptr) refineSelection(g_Selection, *g_PaintTree);
      break;
    case '\\': printView(); break;
    case '/': g_PaintTree->printMemoryReport(); break;
    case kCtrlZ:
      if (Vantor::SimpleUI::keyModifiers() & Vantor::SimpleUI::kShiftKey) {
        redoStroke();
      } else {
        undoStroke();
      }
      break;
    case kCtrlY: redoStroke(); break;
    case '{': stepHardness(-1); break;
    case '}': stepHardness(1); break;
    case '<': stepOpacity(-1); break;
    case '>': stepOpacity(1); break;
    case 'e':
      // The frame picks the surface under the mouse and reads the paint there.
      g_EyedropPending = true;
      // The position is kept from the key press, since the mouse may move before the frame serves
      // the request. A second press before then replaces it.
      g_EyedropX = Vantor::SimpleUI::mouseX();
      g_EyedropY = Vantor::SimpleUI::mouseY();
      break;
    case 'y':
      // Each paint pass reads the flag afresh, so a change during a stroke applies from its next
      // dabs.
      g_Mirror = !g_Mirror;
      std::fprintf(stderr, "[Brush] mirror across x = 0.5 %s\n", g_Mirror ? "on" : "off");
      break;
    default: break;
  }
}
