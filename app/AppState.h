#pragma once
// Application state shared by the frame drawing, the commands, the capture and the
// on-screen text. Process-wide, main thread only.
#include <cstdint>

class CPaintNode;

extern int32_t g_ScreenWidth, g_ScreenHeight;
extern bool g_PaintMode;
extern bool g_ShowTree;
extern bool g_Wireframe;
extern bool g_ShowTileMap;
extern bool g_ShowCellTiles;
extern bool g_ShowAllTiles;
extern bool g_ShowSamples;
extern double g_BrushRadius;
// The soft brush (fraction of the radius at full strength, 0 to 1), how much a stroke
// covers the old colour (0 to 1), and whether strokes are also painted mirrored
// across x = 0.5.
extern double g_BrushHardness, g_BrushOpacity;
extern bool g_Mirror;

struct BrushColor {
  uint8_t r, g, b;
};
extern BrushColor g_BrushColor;

extern double g_BrushCenter[3];

// The selected leaf cell: its node (null when nothing is selected) and cell slot.
struct Selection {
  CPaintNode* node;
  int32_t i, j, k;
};
extern Selection g_Selection;

// What the left drag in progress does. The pick of its press decides: a press on the
// surface starts a paint drag, which no longer turns the view; a press beside it a
// view drag, which only turns the view and never paints.
// Released: a press released before the frame decided it; that frame decides it, and
// a press on the surface then paints its whole path (or one dab at the press) and
// ends its stroke.
enum class Drag { None, Undecided, Released, Paint, View };
extern Drag g_Drag;

extern bool g_PickPending, g_PaintPending;
// Requests of the end of a paint drag (its release) and of the eyedropper at a window
// point.
extern bool g_StrokeEndPending, g_EyedropPending;
extern int32_t g_EyedropX, g_EyedropY;
extern int32_t g_PickX, g_PickY;
extern int32_t g_LastButton;
extern bool g_Recording;
extern int32_t g_ShotCounter;
