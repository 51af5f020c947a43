#pragma once
// The command line: the options read into the settings and the values of start-up.
#include <cstdint>
#include <string>
#include <vector>

#include "mesh/MeshReader.h"
#include "octree/Sampler.h"

// Values that live only during start-up.
struct StartupOptions {
  std::string meshPath;
  int32_t maxres = 256;  // resolution of the ray grids of the intersection cube
  std::string cgPath = "./cg";
  bool cgPathGiven = false;  // --cg_path was given: no search for the data folder
  bool paintGiven = false;   // --paint was given
  bool exportOnly = false;   // --export or --bake: write files after the build and end
  bool exportGiven = false;  // --export was given
  std::string exportFile = "painted.ply";  // file of the export (key E, --export)
  bool unlit = false;                      // --unlit: glTF exports unlit
  bool visibleOnly = false;                // --visible-only: strokes paint the visible surface only
  bool blendFaces = false;  // --blend-faces: the view blends tiles across face changes
  // --bake WxH FILE: the paint baked into the model's texture coordinates (0: none).
  int32_t bakeWidth = 0, bakeHeight = 0;
  std::string bakeFile;
  int32_t bakeDilation = 8;  // --bake-dilation N: texels filled around the uv islands
  ReaderLimits reader;       // --reader-time, --reader-memory: the mesh reader's limits
  std::string sessionFile;   // --session FILE: the session opened or created
  std::string modelPath;     // --model PATH: the model of the session, where it moved
  // --recover, --no-recover: a recovery file found at start is restored or skipped
  // without asking (-1 ask, 1 restore, 0 skip).
  int recover = -1;
  double autosaveSeconds = 60.0;  // --autosave S: seconds between autosaves (0: none)
  bool noPanel = false;           // --no-panel: the window opens without the panel
  double panelFont = 13.0;        // --panel-font PIXELS: the height of the panel's text
  // --sampler kdtree|lattice: how the build finds the crossings of its ray grids.
  Sampler sampler = Sampler::Lattice;
};

// The mesh path of the command line (argc >= 2): argv[1], unless argv[1] is an option
// name; then the first argument that is neither an option name nor the value of the
// value-taking option before it; "" when there is none.
std::string meshPathArgument(int argc, const char* const* argv);

// Reads the options of the command line into the settings and returns the start-up
// values, the mesh path of meshPathArgument among them (argc >= 2). Every argument
// from argv[1] on is compared with the option names. Each option that takes effect
// echoes its line on standard error; a value-taking option given last is skipped with
// "<option> has no value", a numeric value that is no number reads as 0 with
// "<option> <text> reads as 0", an unknown argument is skipped with a line.
StartupOptions scanOptions(int argc, const char* const* argv);

// The arguments of a new run like this one on another model or session: `arguments`
// (argv[0] first) without the mesh path and without --session, --model, --paint,
// --recover and --no-recover with their values.
std::vector<std::string> restartArguments(const std::vector<std::string>& arguments);

// The longest leading decimal integer of `text` (after blanks and a sign), 0 when
// there is none; values beyond the 32-bit range saturate.
int32_t parseLeadingInt(const char* text);

// The longest leading decimal number of `text` (after blanks and a sign), 0 when
// there is none.
double parseLeadingReal(const char* text);

// The ray-grid resolution a depth needs: 1 shifted left by (depth + 2), saturated to
// 0 below depth -2 and to the 32-bit maximum above depth 28.
int32_t resolutionForDepth(int32_t depth);

// The largest depth whose cells still have 16-bit coordinates.
constexpr int32_t kLargestDepth = 15;

// The ray-grid resolution the build runs with: `maxres`, raised to
// resolutionForDepth(maxDepth) when it is too coarse for the finest cells (with a
// line on standard error). Throws Vantor::Errors::Fatal, before anything is built,
// when `maxDepth` is outside 1 to kLargestDepth and when the resolution is outside 1
// to IntersectionCube::kMaxResolution.
int32_t buildResolution(int32_t maxDepth, int32_t maxres);
