/*
 * Gives the settings, the shared state and the object pointers their single definitions and start
 * values. The strings may be constructed at run time before main, so static initialisers in other
 * files must not rely on them; the numbers, flags and null pointers are constant from the start.
 */
#include "app/Globals.h"

int32_t g_MaxDepth = 8;
float g_MinCoverage = 0.5f;
int32_t g_TileRes = 8;
std::string g_CellsFile;
std::string g_PaintMapFile = "paintmap.png";
bool g_SmoothNormals = false;

int32_t g_ScreenWidth = 1024, g_ScreenHeight = 768;
bool g_PaintMode = true;
bool g_ShowTree = false;
bool g_Wireframe = false;
bool g_ShowTileMap = false;
bool g_ShowCellTiles = true;
bool g_ShowAllTiles = false;
bool g_ShowSamples = false;

double g_BrushRadius = 0.02;
BrushColor g_BrushColor = {0, 0, 255};
double g_BrushCenter[3] = {0, 0, 0};
Selection g_Selection = {nullptr, 0, 0, 0};

bool g_PickPending = false, g_PaintPending = false;
int32_t g_PickX = 0, g_PickY = 0;
int32_t g_LastButton = 0;

bool g_Recording = false;
int32_t g_ShotCounter = 0;

Mesh* g_Mesh = nullptr;
IntersectionCube* g_Cube = nullptr;
CPaintTree* g_PaintTree = nullptr;
CFont* g_Font = nullptr;
