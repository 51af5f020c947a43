/*
 * Defines the process-wide settings with the values that hold until an option replaces them.
 */
#include "app/Settings.h"

int32_t g_MaxDepth = 8;
float g_MinCoverage = 0.5f;
int32_t g_TileRes = 8;
std::string g_CellsFile;
std::string g_PaintMapFile = "paintmap.png";
bool g_SmoothNormals = false;
std::string g_ExportFile = "painted.ply";
