#include "app/commands/Commands.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/commands/Capture.h"
#include "app/commands/PaintExport.h"
#include "app/commands/SelectionCommands.h"
#include "app/input/ViewManipulator.h"
#include "vantor/SimpleUI/SimpleUI.h"

namespace {

// The rotation (x, y, z, w) and the translation of the view, one line each.
void printView() {
  const Vantor::Math::Tuple4f& r = ViewManipulator::rotation();
  const Vantor::Math::Tuple3f& t = ViewManipulator::translation();
  std::fprintf(stderr, "(%g,%g,%g,%g)\n(%g,%g,%g)\n", r[0], r[1], r[2], r[3], t[0], t[1], t[2]);
}

// Ctrl+Z and Ctrl+Y arrive as these control characters; Ctrl+Shift+Z as Ctrl+Z.
constexpr uint8_t kCtrlY = 25;
constexpr uint8_t kCtrlZ = 26;

// `value` moved by `step` tenths, kept in [0, 1] on the tenths.
double stepTenths(double value, int step) {
  return std::min(1.0, std::max(0.0, std::round(value * 10.0 + step) / 10.0));
}

void undoStroke() {
  if (g_PaintTree->undo()) {
    std::fprintf(stderr, "[Undo] stroke undone (%d left to undo)\n",
                 g_PaintTree->paintHistory().undoSteps());
  } else {
    std::fprintf(stderr, "[Undo] nothing to undo\n");
  }
}

void redoStroke() {
  if (g_PaintTree->redo()) {
    std::fprintf(stderr, "[Redo] stroke redone (%d left to redo)\n",
                 g_PaintTree->paintHistory().redoSteps());
  } else {
    std::fprintf(stderr, "[Redo] nothing to redo\n");
  }
}

void stepHardness(BrushOptions& brush, int step) {
  brush.hardness = stepTenths(brush.hardness, step);
  std::fprintf(stderr, "[Brush] hardness %.1f\n", brush.hardness);
}

void stepOpacity(BrushOptions& brush, int step) {
  brush.opacity = stepTenths(brush.opacity, step);
  std::fprintf(stderr, "[Brush] opacity %.1f\n", brush.opacity);
}

}  // namespace

void onKeyDown(Application& app, uint8_t key) {
  const auto runFile = [&app](const std::function<void()>& command) {
    runFileCommand(app.hooks, command);
  };
  switch (key) {
    case 'q':
      // A movie being recorded is finished first, so that it plays.
      if (g_Recording) app.movie.stop();
      std::exit(0);
    case '1': glClearColor(0.0f, 0.0f, 0.0f, 0.0f); break;
    case '2': glClearColor(1.0f, 1.0f, 1.0f, 0.0f); break;
    case '3': glClearColor(0.1f, 0.1f, 0.1f, 0.0f); break;
    case '?':
      if (g_Selection.node != nullptr) reportSelection(g_Selection, *g_Cube, g_PaintTree);
      break;
    case 'm':
      g_PaintTree->sendToGPU();
      g_PaintTree->printMemoryReport();
      break;
    case ' ': g_PaintMode = !g_PaintMode; break;
    case 'c': app.hooks.chooseColor(g_BrushColor); break;
    case 'f': g_ShowTree = !g_ShowTree; break;
    case 'w': g_Wireframe = !g_Wireframe; break;
    case '+': g_BrushRadius += 0.001; break;
    case '-': g_BrushRadius -= 0.001; break;
    case '6': g_BrushRadius += 0.00001; break;
    case '9': g_BrushRadius -= 0.00001; break;
    case 'z': g_ShowAllTiles = !g_ShowAllTiles; break;
    case 't': g_ShowCellTiles = !g_ShowCellTiles; break;
    case 'd': g_ShowTileMap = !g_ShowTileMap; break;
    case '!': runFile([] { g_PaintTree->rebindPrograms(); }); break;
    case 'x': g_ShowSamples = !g_ShowSamples; break;
    case '|':
      if (g_ShowTree) {
        app.hooks.beep();
      } else {
        runFile([] { g_PaintTree->fixupAdaptivePaint(); });
      }
      break;
    case '*': app.shotPending = true; break;
    case 's': runFile(&savePaintMap); break;
    case 'l': runFile(&loadPaintMap); break;
    case 'E':
      runFile([&app] { exportPaintedMesh(app.exportFile.c_str(), app.unlitExport); });
      break;
    case 'G': runFile([&app] { exportPaintedMesh("painted.glb", app.unlitExport); }); break;
    case 'R':
      if (g_Recording) {
        app.movie.stop();
      } else {
        app.movie.start(g_ScreenWidth, g_ScreenHeight);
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
    case '{': stepHardness(app.brush, -1); break;
    case '}': stepHardness(app.brush, 1); break;
    case '<': stepOpacity(app.brush, -1); break;
    case '>': stepOpacity(app.brush, 1); break;
    case 'e':
      // The frame picks the surface under the mouse and reads the paint there.
      app.stroke.eyedrop = true;
      app.stroke.eyedropAt = WindowPoint{Vantor::SimpleUI::mouseX(), Vantor::SimpleUI::mouseY()};
      break;
    case 'y':
      app.brush.mirror = !app.brush.mirror;
      std::fprintf(stderr, "[Brush] mirror across x = 0.5 %s\n", app.brush.mirror ? "on" : "off");
      break;
    default: break;
  }
}
