/*
 * Turns the command line into StartupOptions, with some values written straight into globals such
 * as g_MaxDepth and g_TileRes. The table kOptionNames tells how many values an option takes, which
 * lets meshPathArgument() and scanOptions() tell values, the mesh path and unknown arguments
 * apart; a new option therefore needs both a table entry and a branch in scanOptions(). Odd input
 * there only gives a line on stderr, whereas buildResolution() is fatal when the depth or the
 * resolution is out of range.
 */
#include "app/startup/Options.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/Globals.h"
#include "octree/IntersectionCube.h"
#include "vantor/Errors/Errors.h"

// Reads the leading digits and ignores what follows: "12abc" gives 12 and "abc" gives 0. Values
// beyond 32 bits stop at the nearest limit, so "99999999999" gives 2147483647.
int32_t parseLeadingInt(const char* text) {
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
  const long long v = std::strtoll(text, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Marks the longest decimal prefix by hand and gives only that part to strtod. "1.5e3x" gives
// 1500, ".5" gives 0.5, and "0x10" gives 0 because the prefix ends at the x.
double parseLeadingReal(const char* text) {
  // Only the decimal form counts: strtod alone would also take hex, "inf" and "nan".
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  const char* digits = p;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  // One digit on either side of the point is enough, so "5." and ".5" are numbers and "." is not.
  bool any = p != digits;
  if (*p == '.') {
    ++p;
    const char* fraction = p;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    any = any || p != fraction;
  }
  if (!any) return 0.0;
  if (*p == 'e' || *p == 'E') {
    // q looks ahead and p follows only if the exponent has a digit; "2e+" is thus cut to "2".
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (std::isdigit(static_cast<unsigned char>(*q))) {
      while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
      p = q;
    }
  }
  return std::strtod(std::string(text, p).c_str(), nullptr);
}

// The result is 2 to the power depth + 2: depth 6 gives 256 and depth -2 gives 1. Depth 28 gives
// 2^30, the last power of two that fits into int32_t; greater depths return the largest value
// instead of overflowing.
int32_t resolutionForDepth(int32_t depth) {
  if (depth < -2) return 0;
  if (depth > 28) return INT32_MAX;
  return static_cast<int32_t>(1) << (depth + 2);
}

// Returns the larger of `maxres` and what the depth needs. For depth 6, which needs 256, a
// `maxres` of 100 is raised to 256 and one of 1000 stays as it is.
int32_t buildResolution(int32_t maxDepth, int32_t maxres) {
  if (maxDepth < 1 || maxDepth > kLargestDepth) {
    Vantor::Errors::fatal("[main] max depth %d is out of range (1 to %d)", maxDepth, kLargestDepth);
  }
  const int32_t needed = resolutionForDepth(maxDepth);
  const int32_t resolution = maxres >= needed ? maxres : needed;
  // The ray grids' own limit, checked here so that a refused resolution builds nothing.
  if (resolution < 1 || uint32_t(resolution) > IntersectionCube::kMaxResolution) {
    Vantor::Errors::fatal(
        "[IntersectionCube] resolution %d is out of range (1 to %u, the largest ray grid "
        "the build can address)",
        resolution, IntersectionCube::kMaxResolution);
  }
  if (resolution > maxres) {
    std::fprintf(stderr, "* max res      raised to %d for max depth %d\n", needed, maxDepth);
  }
  return resolution;
}

namespace {

// The options' names and how many of the next arguments they take as values.
struct OptionName {
  const char* name;
  // This count must agree with what the option's branch in scanOptions() reads.
  int values;
};
constexpr OptionName kOptionNames[] = {
    {"--cg_path", 1},
    {"--depth", 1},
    {"-d", 1},
    {"--mincov", 1},
    {"-c", 1},
    {"--tileres", 1},
    {"-t", 1},
    {"--maxres", 1},
    {"-m", 1},
    {"--cells", 1},
    {"--paint", 1},
    {"--export", 1},
    {"--reader-time", 1},
    {"--reader-memory", 1},
    {"--smooth", 0},
    {"-s", 0},
    {"--unlit", 0},
    {"--visible-only", 0},
    {"--blend-faces", 0},
    {"--bake", 2},
    {"--bake-dilation", 1},
    {"--session", 1},
    {"--model", 1},
    {"--recover", 0},
    {"--no-recover", 0},
    {"--autosave", 1},
    {"--no-panel", 0},
    {"--panel-font", 1},
    {"--sampler", 1},
};

// Only the whole argument matches, so a form such as "--depth=8" is not recognised.
const OptionName* optionNamed(const char* arg) {
  for (const OptionName& o : kOptionNames) {
    if (std::strcmp(arg, o.name) == 0) return &o;
  }
  return nullptr;
}

// Whether `text` begins with a number as the option scan reads it.
bool readsAsNumber(const char* text) {
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  if (*text == '+' || *text == '-') ++text;
  // A sign may come before either form: "-3" and "-.5" pass, while "-" and "." do not. Reading
  // text[1] stays inside the string because text[0] is then the point and not the end.
  return std::isdigit(static_cast<unsigned char>(text[0])) ||
         (text[0] == '.' && std::isdigit(static_cast<unsigned char>(text[1])));
}

// The value of a numeric option, with a line when its text is no number.
const char* numericValue(const char* option, const char* value) {
  // The line is only a notice; the text is still returned, and the parsers make 0 of it.
  if (!readsAsNumber(value)) std::fprintf(stderr, "%s %s reads as 0\n", option, value);
  return value;
}

}  // namespace

// Needs argc of at least 2, since argv[1] is read unchecked. A first argument that is not in the
// table is the mesh path, whatever it looks like; otherwise the first argument that is neither an
// option nor a value is taken.
std::string meshPathArgument(int argc, const char* const* argv) {
  if (optionNamed(argv[1]) == nullptr) return argv[1];
  for (int a = 1; a < argc; ++a) {
    // A value of an option 1 or 2 arguments before.
    bool isValue = false;
    // Two steps back are enough because no option in the table takes more than 2 values. In
    // "--bake 512x512 out.tga a.ply" the size lies 1 and the file 2 after --bake, so both are
    // values; a.ply lies 3 after it and is the mesh path.
    for (int k = 1; k <= 2 && k < a; ++k) {
      const OptionName* before = optionNamed(argv[a - k]);
      isValue = isValue || (before != nullptr && before->values >= k);
    }
    if (optionNamed(argv[a]) == nullptr && !isValue) return argv[a];
  }
  return "";
}

// Drops what ties the arguments to one model or session and keeps the rest, the program name
// included. For example "prog a.ply --depth 6 --session s.qms" becomes "prog --depth 6".
std::vector<std::string> restartArguments(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv;
  // The pointers refer to the strings in `arguments`, which stays unchanged while they are used.
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  const std::string mesh = argv.size() >= 2 ? meshPathArgument(int(argv.size()), argv.data()) : "";
  std::vector<std::string> kept;
  for (size_t a = 0; a < arguments.size(); ++a) {
    const std::string& arg = arguments[a];
    if (a > 0 && arg == mesh) continue;
    if (arg == "--session" || arg == "--model" || arg == "--paint") {
      // Together with the loop's own step this passes over the option and its value; if the option
      // comes last, the loop just ends.
      ++a;
      continue;
    }
    if (arg == "--recover" || arg == "--no-recover") continue;
    kept.push_back(arg);
  }
  return kept;
}

// Goes through the arguments from left to right, so a repeated option generally keeps its last
// value. Since it calls meshPathArgument(), it needs at least one argument after the program name.
StartupOptions scanOptions(int argc, const char* const* argv) {
  StartupOptions options;
  options.meshPath = meshPathArgument(argc, argv);
  // The mesh path, and an argument that a value-taking option took as its value, are
  // not options: only other arguments that match nothing are reported.
  // The arguments still owed to the last option as its values (the table's count).
  int valuesLeft = 0;
  for (int a = 1; a < argc; ++a) {
    const char* arg = argv[a];
    const bool hasValue = a + 1 < argc;
    const char* value = hasValue ? argv[a + 1] : nullptr;
    auto is = [arg](const char* name) { return std::strcmp(arg, name) == 0; };
    // This must look at valuesLeft before the update below. With "--bake 512x512 out.tga" the
    // count is 2 after the option, 1 after the size and 0 after the file, so both are seen as
    // values.
    const bool isValue = valuesLeft > 0 || arg == options.meshPath;
    const OptionName* option = optionNamed(arg);
    valuesLeft = option != nullptr ? option->values : std::max(0, valuesLeft - 1);
    // For --bake as the second to last argument, a + 2 equals argc and the line appears although
    // one value is there.
    if (option != nullptr && option->values > 0 && a + option->values >= argc) {
      std::fprintf(stderr, "%s has no value\n", arg);
    }

    // The value is the next argument, which the loop then scans like any other.
    if (is("--cg_path")) {
      if (hasValue) {
        options.cgPath = value;
        options.cgPathGiven = true;
      }
    } else if (is("--depth") || is("-d")) {
      if (hasValue) {
        g_MaxDepth = parseLeadingInt(numericValue(arg, value));
        // The depth also sets the resolution, so the order counts: "--depth 6 --maxres 1000" ends
        // with 1000, but "--maxres 1000 --depth 6" with 256.
        options.maxres = resolutionForDepth(g_MaxDepth);
        std::fprintf(stderr, "* max depth    set to %d\n", g_MaxDepth);
        std::fprintf(stderr, "* max res      set to %d\n", options.maxres);
      }
    } else if (is("--mincov") || is("-c")) {
      if (hasValue) {
        g_MinCoverage = static_cast<float>(parseLeadingReal(numericValue(arg, value)));
        std::fprintf(stderr, "* min coverage set to %f\n", g_MinCoverage);
      }
    } else if (is("--tileres") || is("-t")) {
      if (hasValue) {
        g_TileRes = parseLeadingInt(numericValue(arg, value));
        std::fprintf(stderr, "* tile res     set to %d\n", g_TileRes);
      }
    } else if (is("--maxres") || is("-m")) {
      if (hasValue) {
        options.maxres = parseLeadingInt(numericValue(arg, value));
        std::fprintf(stderr, "* max  res     set to %d\n", options.maxres);
      }
    } else if (is("--cells")) {
      if (hasValue) {
        g_CellsFile = value;
        std::fprintf(stderr, "* loading cells from '%s'\n", value);
      }
    } else if (is("--paint")) {
      if (hasValue) {
        g_PaintMapFile = value;
        options.paintGiven = true;
        std::fprintf(stderr, "* paint map file is '%s'\n", value);
      }
    } else if (is("--export")) {
      if (hasValue) {
        options.exportFile = value;
        options.exportOnly = true;
        options.exportGiven = true;
        std::fprintf(stderr, "* exporting to '%s' and ending\n", value);
      }
    } else if (is("--reader-time")) {
      if (hasValue) {
        options.reader.seconds = parseLeadingReal(numericValue(arg, value));
        std::fprintf(stderr, "* mesh reader time limit %g s\n", options.reader.seconds);
      }
    } else if (is("--reader-memory")) {
      if (hasValue) {
        const int32_t mb = parseLeadingInt(numericValue(arg, value));
        // Widening before the shift matters: 4096 MiB is 2^32 bytes, which 32 bits cannot hold.
        // Zero and negative numbers are stored as 0.
        options.reader.memoryBytes = mb > 0 ? uint64_t(mb) << 20 : 0;
        std::fprintf(stderr, "* mesh reader memory limit %d MiB\n", mb > 0 ? mb : 0);
      }
    } else if (is("--bake")) {
      // hasValue vouches for one argument only, while this option needs the size and the file.
      if (a + 2 < argc) {
        int width = 0, height = 0;
        char end = 0;
        // The extra %c catches trailing text: "512x256" fills 2 fields and passes, "512x256px"
        // fills 3 and "512" only 1, so both are skipped.
        if (std::sscanf(value, "%dx%d%c", &width, &height, &end) != 2 || width < 1 || height < 1 ||
            width > 16384 || height > 16384) {
          std::fprintf(stderr, "--bake %s is no size WxH of 1 to 16384 texels, skipped\n", value);
        } else {
          options.bakeWidth = width;
          options.bakeHeight = height;
          options.bakeFile = argv[a + 2];
          options.exportOnly = true;
          std::fprintf(stderr, "* baking the paint at %d x %d into '%s' and ending\n", width,
                       height, argv[a + 2]);
        }
      }
    } else if (is("--bake-dilation")) {
      if (hasValue) {
        options.bakeDilation = std::max(0, parseLeadingInt(numericValue(arg, value)));
        std::fprintf(stderr, "* baked textures dilated by %d texels\n", options.bakeDilation);
      }
    } else if (is("--session")) {
      if (hasValue) {
        options.sessionFile = value;
        std::fprintf(stderr, "* session file is '%s'\n", value);
      }
    } else if (is("--model")) {
      if (hasValue) {
        options.modelPath = value;
        std::fprintf(stderr, "* the session's model is '%s'\n", value);
      }
    } else if (is("--recover") || is("--no-recover")) {
      options.recover = is("--recover") ? 1 : 0;
      std::fprintf(stderr, "* a recovery file found at start is %s\n",
                   options.recover == 1 ? "restored" : "skipped");
    } else if (is("--autosave")) {
      if (hasValue) {
        options.autosaveSeconds = std::max(0.0, parseLeadingReal(numericValue(arg, value)));
        std::fprintf(stderr, "* autosave every %g s (0: none)\n", options.autosaveSeconds);
      }
    } else if (is("--sampler")) {
      if (hasValue) {
        const bool kdtree = std::strcmp(value, "kdtree") == 0;
        if (!kdtree && std::strcmp(value, "lattice") != 0) {
          std::fprintf(stderr, "* --sampler '%s' is neither kdtree nor lattice: lattice kept\n",
                       value);
        }
        // An unknown name selects the lattice, even after an earlier "--sampler kdtree".
        options.sampler = kdtree ? Sampler::KdTree : Sampler::Lattice;
        std::fprintf(stderr, "* sampling %s\n",
                     kdtree ? "by casting the rays through the kd-tree"
                            : "by rasterising the triangles onto the ray grids");
      }
    } else if (is("--no-panel")) {
      options.noPanel = true;
      std::fprintf(stderr, "* the panel starts hidden (Tab shows it)\n");
    } else if (is("--panel-font")) {
      if (hasValue) {
        // The height is held between 7 and 64; text that is no number reads as 0 and so gives 7.
        options.panelFont =
            std::max(7.0, std::min(64.0, parseLeadingReal(numericValue(arg, value))));
        std::fprintf(stderr, "* panel text %g pixels high\n", options.panelFont);
      }
    } else if (is("--visible-only")) {
      options.visibleOnly = true;
      std::fprintf(stderr, "* strokes paint the visible surface only\n");
    } else if (is("--blend-faces")) {
      options.blendFaces = true;
      std::fprintf(stderr, "* tiles blended where the face changes\n");
    } else if (is("--unlit")) {
      options.unlit = true;
      std::fprintf(stderr, "* glTF exports are unlit (KHR_materials_unlit)\n");
    } else if (is("--smooth") || is("-s")) {
      g_SmoothNormals = true;
      std::fprintf(stderr, "* smooth normals enabled\n");
    } else {
      // Values and the mesh path also end up here, as they match no option, and pass without a
      // line.
      if (!isValue) std::fprintf(stderr, "* ignoring unknown option '%s'\n", arg);
    }
  }
  return options;
}
