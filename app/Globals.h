#pragma once
// The process-wide settings, application state and objects of the program, all in one
// place: the settings of the command line (read by the build), the state the handlers,
// the frame, the commands and the capture share, and the objects start-up makes and
// keeps until the process ends. Main thread only. Everything else the running program
// keeps lives in the Application object.
#include <cstdint>
#include <string>

#include "mesh/Mesh.h"
#include "octree/IntersectionCube.h"
#include "painttree/CPaintTree.h"

class CFont;
class CPaintNode;

// Settings, set only by the command line.
extern int32_t g_MaxDepth;          // maximum depth of the surface octree
extern float g_MinCoverage;         // coverage below which a cell is subdivided
extern int32_t g_TileRes;           // tile resolution: stored and echoed only
extern std::string g_CellsFile;     // cells file seeding the initial paint; empty: none
extern std::string g_PaintMapFile;  // file of the save and load paint-map commands
extern bool g_SmoothNormals;        // vertex normals instead of face normals

// The window size and the view switches.
extern int32_t g_ScreenWidth, g_ScreenHeight;
extern bool g_PaintMode;
extern bool g_ShowTree;
extern bool g_Wireframe;
extern bool g_ShowTileMap;
extern bool g_ShowCellTiles;
extern bool g_ShowAllTiles;
extern bool g_ShowSamples;

// The brush: its radius, colour and the surface point under the mouse.
extern double g_BrushRadius;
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

// The requests of the mouse handlers to the next frame: a pick at (g_PickX, g_PickY)
// and a painting pass; the last mouse button pressed or released.
extern bool g_PickPending, g_PaintPending;
extern int32_t g_PickX, g_PickY;
extern int32_t g_LastButton;

// The movie being recorded and the number of the next shot.
extern bool g_Recording;
extern int32_t g_ShotCounter;

// The objects start-up makes; null before.
extern Mesh* g_Mesh;
extern IntersectionCube* g_Cube;
extern CPaintTree* g_PaintTree;
extern CFont* g_Font;
