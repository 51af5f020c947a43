#pragma once
// Process-wide settings, set only by the command line and read by the build.
#include <cstdint>
#include <string>

#include "mesh/MeshReader.h"

extern int32_t g_MaxDepth;          // maximum depth of the surface octree
extern float g_MinCoverage;         // coverage below which a cell is subdivided
extern int32_t g_TileRes;           // tile resolution: stored and echoed only
extern std::string g_CellsFile;     // cells file seeding the initial paint; empty: none
extern std::string g_PaintMapFile;  // file of the save and load paint-map commands
extern bool g_SmoothNormals;        // vertex normals instead of face normals
extern std::string g_ExportFile;    // PLY file of the export (key E, option --export)

// Values that live only during start-up.
struct StartupOptions {
  std::string meshPath;
  int32_t maxres = 256;  // resolution of the ray grids of the intersection cube
  std::string cgPath = "./cg";
  bool cgPathGiven = false;  // --cg_path was given: no search for the data folder
  bool paintGiven = false;   // --paint was given
  bool exportOnly = false;   // --export: export after the build and end, no window loop
  ReaderLimits reader;       // --reader-time, --reader-memory: the mesh reader's limits
};
