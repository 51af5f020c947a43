/*
 * Gives the state shared by the handlers and the frame its start values. Paint mode is on, nothing
 * is selected and no request is pending, so frames neither pick nor paint until a handler sets a
 * flag.
 */
#include "app/AppState.h"

int32_t g_ScreenWidth = 1024, g_ScreenHeight = 768;
bool g_PaintMode = true;
bool g_ShowTree = false;
bool g_Wireframe = false;
bool g_ShowTileMap = false;
bool g_ShowCellTiles = true;
bool g_ShowAllTiles = false;
bool g_ShowSamples = false;
double g_BrushRadius = 0.02;
double g_BrushHardness = 1.0, g_BrushOpacity = 1.0;
bool g_Mirror = false;
BrushColor g_BrushColor = {0, 0, 255};
double g_BrushCenter[3] = {0, 0, 0};
Selection g_Selection = {nullptr, 0, 0, 0};
Drag g_Drag = Drag::None;
bool g_PickPending = false, g_PaintPending = false;
bool g_StrokeEndPending = false, g_EyedropPending = false;
int32_t g_EyedropX = 0, g_EyedropY = 0;
int32_t g_PickX = 0, g_PickY = 0;
int32_t g_LastButton = 0;
bool g_Recording = false;
int32_t g_ShotCounter = 0;
