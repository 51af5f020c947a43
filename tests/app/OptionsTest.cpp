/*
 * Runs the command line scanner on small argument lists and checks what it prints and what it
 * leaves behind. Settings land in two places, the returned StartupOptions and a few globals, so
 * the scan helper resets those globals, captures stderr around the call and hands back the options
 * with the printed text. The tables then compare both places with the expected echo, whose order
 * follows the order of the arguments. The later tests call the resolution and number helpers
 * directly, where a refusal arrives as a thrown Fatal.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/Globals.h"
#include "app/startup/Options.h"
#include "vantor/Errors/Errors.h"

namespace {

// Holds what a scan returns and prints; the rest stays in the globals, which must be read before
// the next scan resets them.
struct ScanResult {
  StartupOptions options;
  std::string echo;
};

// Scans `args` (after the program name) from the default settings.
ScanResult scan(std::vector<const char*> args) {
  // The globals outlive a scan, so without this reset a row would inherit the depth or paint file
  // set by the row before it.
  g_MaxDepth = 8;
  g_MinCoverage = 0.5f;
  g_TileRes = 8;
  g_CellsFile.clear();
  g_PaintMapFile = "paintmap.png";
  g_SmoothNormals = false;
  // The scanner gets an argv-style array with the program name at index 0. args is a by-value
  // copy, so the insertion leaves the caller's table row as it was.
  args.insert(args.begin(), "quiltmap");
  testing::internal::CaptureStderr();
  ScanResult r{scanOptions(static_cast<int>(args.size()), args.data()), ""};
  r.echo = testing::internal::GetCapturedStderr();
  return r;
}

// maxres is compared with the returned options, the other settings with the globals. Rows are
// filled by position, so a reordered field changes their meaning.
struct Case {
  std::vector<const char*> args;
  std::string echo;
  int32_t maxDepth, maxres, tileRes;
  float minCoverage;
  const char* paintFile;
  bool smooth;
};

}  // namespace

TEST(Options, ScanTable) {
  // A depth option also sets max res to 4 << depth, so 6 gives 256 and 7 gives 512. The later
  // option wins: depth 6 then maxres 512 ends at 512, the reverse order at 256. Without either
  // option max res stays at its own default of 256, not the 1024 that depth 8 would give.
  const Case cases[] = {
      {{"m.mesh", "--depth", "6", "--tileres", "16"},
       "* max depth    set to 6\n* max res      set to 256\n* tile res     set to 16\n",
       6,
       256,
       16,
       0.5f,
       "paintmap.png",
       false},
      {{"m.mesh", "--depth", "6", "--maxres", "512"},
       "* max depth    set to 6\n* max res      set to 256\n* max  res     set to 512\n",
       6,
       512,
       8,
       0.5f,
       "paintmap.png",
       false},
      {{"m.mesh", "-m", "512", "-d", "6"},
       "* max  res     set to 512\n* max depth    set to 6\n* max res      set to 256\n",
       6,
       256,
       8,
       0.5f,
       "paintmap.png",
       false},
      // A value-taking option given last sets nothing and says so.
      {{"m.mesh", "-d"}, "-d has no value\n", 8, 256, 8, 0.5f, "paintmap.png", false},
      // The value is scanned again as an option.
      {{"m.mesh", "--paint", "-s"},
       "* paint map file is '-s'\n* smooth normals enabled\n",
       8,
       256,
       8,
       0.5f,
       "-s",
       true},
      // Each argument that matches nothing gets one line; the scan goes on.
      {{"m.mesh", "--bogus", "-D", "7", "--Depth", "-s"},
       "* ignoring unknown option '--bogus'\n* ignoring unknown option '-D'\n"
       "* ignoring unknown option '7'\n* ignoring unknown option '--Depth'\n"
       "* smooth normals enabled\n",
       8,
       256,
       8,
       0.5f,
       "paintmap.png",
       true},
      // Values, the mesh path and an option given as a value are not reported.
      {{"m.mesh", "--cg_path", "cg", "--paint", "--cells", "c.bin", "--depth", "-d", "7", "x"},
       "* paint map file is '--cells'\n* loading cells from 'c.bin'\n"
       "--depth -d reads as 0\n* max depth    set to 0\n* max res      set to 4\n"
       "* max depth    set to 7\n* max res      set to 512\n"
       "* ignoring unknown option 'x'\n",
       7,
       512,
       8,
       0.5f,
       "--cells",
       false},
      {{"m.mesh", "-c", "0.25x", "-t", "abc"},
       "* min coverage set to 0.250000\n-t abc reads as 0\n* tile res     set to 0\n",
       8,
       256,
       0,
       0.25f,
       "paintmap.png",
       false},
      {{"m.mesh", "--mincov", " -1.5e1"},
       "* min coverage set to -15.000000\n",
       8,
       256,
       8,
       -15.0f,
       "paintmap.png",
       false},
  };
  for (const Case& c : cases) {
    const ScanResult r = scan(c.args);
    SCOPED_TRACE(c.echo);
    EXPECT_EQ(r.echo, c.echo);
    EXPECT_EQ(g_MaxDepth, c.maxDepth);
    EXPECT_EQ(r.options.maxres, c.maxres);
    EXPECT_EQ(g_TileRes, c.tileRes);
    // Exact comparison works because 0.5, 0.25 and -15 have exact float values.
    EXPECT_EQ(g_MinCoverage, c.minCoverage);
    EXPECT_EQ(g_PaintMapFile, c.paintFile);
    EXPECT_EQ(g_SmoothNormals, c.smooth);
    EXPECT_EQ(r.options.meshPath, "m.mesh");
  }
}

// Options before the mesh: the mesh path is the first argument that is no option name
// and no option's value; the scan itself reads every argument as before.
TEST(Options, OptionsBeforeTheMesh) {
  // An empty mesh means that the scan found no mesh path.
  struct MeshCase {
    std::vector<const char*> args;
    std::string mesh, echo;
  };
  // In the first row 6 belongs to --depth, so wuson.3ds is the mesh. abc is still taken as the
  // depth's value although it reads as 0.
  const MeshCase cases[] = {
      {{"--depth", "6", "wuson.3ds"},
       "wuson.3ds",
       "* max depth    set to 6\n* max res      set to 256\n"},
      {{"-s", "--paint", "p.png", "m.obj", "-d", "5"},
       "m.obj",
       "* smooth normals enabled\n* paint map file is 'p.png'\n* max depth    set to 5\n"
       "* max res      set to 128\n"},
      {{"m.mesh", "--depth"}, "m.mesh", "--depth has no value\n"},
      {{"--depth", "abc", "m.mesh"},
       "m.mesh",
       "--depth abc reads as 0\n* max depth    set to 0\n* max res      set to 4\n"},
      {{"--depth", "6"}, "", "* max depth    set to 6\n* max res      set to 256\n"},
      {{"--smooth"}, "", "* smooth normals enabled\n"},
      // --bake takes two values: neither is the mesh nor reported.
      {{"--bake", "64x32", "b.png", "m.obj"},
       "m.obj",
       "* baking the paint at 64 x 32 into 'b.png' and ending\n"},
  };
  for (const MeshCase& c : cases) {
    const ScanResult r = scan(c.args);
    EXPECT_EQ(r.options.meshPath, c.mesh) << c.echo;
    EXPECT_EQ(r.echo, c.echo) << c.mesh;
  }
}

TEST(Options, PathsAndFiles) {
  const ScanResult r = scan({"dir/model.3ds", "--cg_path", "/opt/cg", "--cells", "c.bin"});
  // The whole echo is this one line, so --cg_path is accepted silently.
  EXPECT_EQ(r.echo, "* loading cells from 'c.bin'\n");
  EXPECT_EQ(r.options.cgPath, "/opt/cg");
  EXPECT_EQ(g_CellsFile, "c.bin");
  // This second scan clears g_CellsFile, so the check of c.bin has to come before it.
  EXPECT_EQ(scan({"m.mesh"}).options.cgPath, "./cg");
  const ScanResult bake = scan({"m.obj", "--bake", "64x32", "b.png", "--export", "m.glb"});
  EXPECT_EQ(bake.options.bakeWidth, 64);
  EXPECT_EQ(bake.options.bakeHeight, 32);
  EXPECT_EQ(bake.options.bakeFile, "b.png");
  EXPECT_TRUE(bake.options.exportGiven);
}

TEST(Options, BuildResolutionRefusesDepthsOutsideTheRangeAndRaisesCoarseGrids) {
  for (int32_t depth : {0, -3, kLargestDepth + 1, 20}) {
    testing::internal::CaptureStderr();
    try {
      // The resolution passed here is itself above the grid limit tested below, so expecting the
      // depth message also fixes the order: depth is checked first.
      buildResolution(depth, 1 << 20);
      ADD_FAILURE() << depth;
    } catch (const Vantor::Errors::Fatal& e) {
      EXPECT_EQ(std::string(e.message()),
                "[main] max depth " + std::to_string(depth) + " is out of range (1 to 15)");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << depth;
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(buildResolution(6, 512), 512);
  // Depth 1 needs 4 << 1 = 8 and depth 12 needs 4 << 12 = 16384, so these two grids are just fine
  // enough and nothing is raised or printed.
  EXPECT_EQ(buildResolution(1, 8), 8);
  EXPECT_EQ(buildResolution(12, 1 << 14), 1 << 14);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The ray grids' limit, also where the depth raises the resolution past it.
  for (const auto& [depth, maxres] : {std::pair{8, 16385}, {13, 256}}) {
    // 16385 is one above the 1 << 14 accepted earlier; depth 13 needs 4 << 13 = 32768, so its 256
    // is raised beyond the limit.
    try {
      buildResolution(depth, maxres);
      ADD_FAILURE() << maxres;
    } catch (const Vantor::Errors::Fatal& e) {
      EXPECT_NE(std::string(e.message()).find("[IntersectionCube] resolution "), std::string::npos);
    }
  }
  // The defaults, depth 8 with 256, need 1024.
  testing::internal::CaptureStderr();
  EXPECT_EQ(buildResolution(8, 256), 1024);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "* max res      raised to 1024 for max depth 8\n");
}

TEST(Options, NumberParsing) {
  EXPECT_EQ(parseLeadingInt("  -42abc"), -42);
  EXPECT_EQ(parseLeadingInt("+7"), 7);
  EXPECT_EQ(parseLeadingInt("x7"), 0);
  EXPECT_EQ(parseLeadingInt("99999999999"), INT32_MAX);
  // Unlike strtod, the parser takes neither hexadecimal nor inf: 0x10 stops after its leading 0.
  // In .5e the exponent has no digits, so only .5 counts.
  EXPECT_EQ(parseLeadingReal("0x10"), 0.0);
  EXPECT_EQ(parseLeadingReal("inf"), 0.0);
  EXPECT_EQ(parseLeadingReal(".5e"), 0.5);
  EXPECT_EQ(parseLeadingReal("-"), 0.0);
  // Depths whose shift would overflow saturate instead.
  EXPECT_EQ(resolutionForDepth(6), 256);
  EXPECT_EQ(resolutionForDepth(40), INT32_MAX);
  // A negative depth gives 0 instead of shifting by a negative count, which C++ leaves undefined.
  EXPECT_EQ(resolutionForDepth(-5), 0);
}
