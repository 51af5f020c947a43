/*
 * Turns the words of the command line into settings. scanOptions walks the arguments once, passes
 * numbers through the two tolerant parsers, and stores the results partly in the g_ globals and
 * partly in the StartupOptions it returns. A malformed number does not stop the scan: it becomes 0
 * or saturates. The depth range is checked later by buildResolution, which also settles the final
 * grid size.
 */
#include "app/Options.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vantor/Errors/Errors.h"

int32_t parseLeadingInt(const char* text) {
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
  const long long v = std::strtoll(text, nullptr, 10);
  // strtoll itself saturates at the long long limits, so a number too long even for that type
  // still ends in these clamps: "99999999999" gives 2147483647.
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

double parseLeadingReal(const char* text) {
  // Only the decimal form counts: strtod alone would also take hex, "inf" and "nan".
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  const char* digits = p;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  // One digit on either side of the point is enough: "5." and ".5" are numbers, "." alone is not.
  bool any = p != digits;
  if (*p == '.') {
    ++p;
    const char* fraction = p;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    any = any || p != fraction;
  }
  if (!any) return 0.0;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    // An exponent without digits is not part of the number: for "2e+" p stays on the 'e' and the
    // result is 2.
    if (std::isdigit(static_cast<unsigned char>(*q))) {
      while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
      p = q;
    }
  }
  // The copy ends where the scan stopped, so strtod cannot read further: "0x10" is cut to "0" and
  // gives 0, not 16.
  return std::strtod(std::string(text, p).c_str(), nullptr);
}

int32_t resolutionForDepth(int32_t depth) {
  if (depth < -2) return 0;
  // Depth 28 gives 1 << 30, the largest power of two an int32_t holds; one more would reach the
  // sign bit. At the lower end depth -2 gives 1 << 0 = 1.
  if (depth > 28) return INT32_MAX;
  return static_cast<int32_t>(1) << (depth + 2);
}

int32_t buildResolution(int32_t maxDepth, int32_t maxres) {
  if (maxDepth < 1 || maxDepth > kLargestDepth) {
    Vantor::Errors::fatal("[main] max depth %d is out of range (1 to %d)", maxDepth, kLargestDepth);
  }
  const int32_t needed = resolutionForDepth(maxDepth);
  // For depth 8 the grid needs 1 << 10 = 1024, so the default maxres of 256 is raised while 2048
  // is kept.
  if (maxres >= needed) return maxres;
  std::fprintf(stderr, "* max res      raised to %d for max depth %d\n", needed, maxDepth);
  return needed;
}

StartupOptions scanOptions(int argc, const char* const* argv) {
  StartupOptions options;
  options.meshPath = argv[1];
  // The mesh path, and an argument that a value-taking option took as its value, are
  // not options: only other arguments that match nothing are reported.
  bool tookValue = true;
  for (int a = 1; a < argc; ++a) {
    const char* arg = argv[a];
    const bool hasValue = a + 1 < argc;
    const char* value = hasValue ? argv[a + 1] : nullptr;
    auto is = [arg](const char* name) { return std::strcmp(arg, name) == 0; };
    // isValue tells whether the argument before this one took it as its value. tookValue is then
    // preset for the next round and reset by the branches that take none. In "--depth 9 foo" the 9
    // matches nothing but stays silent, and foo is reported.
    const bool isValue = tookValue;
    tookValue = hasValue;

    // The value is the next argument, which the loop then scans like any other.
    if (is("--cg_path")) {
      if (hasValue) {
        options.cgPath = value;
        options.cgPathGiven = true;
      }
    } else if (is("--depth") || is("-d")) {
      if (hasValue) {
        g_MaxDepth = parseLeadingInt(value);
        // The depth also overwrites maxres, so the order of the options counts: "--maxres 4096
        // --depth 9" ends with 2048, the reverse order with 4096.
        options.maxres = resolutionForDepth(g_MaxDepth);
        std::fprintf(stderr, "* max depth    set to %d\n", g_MaxDepth);
        std::fprintf(stderr, "* max res      set to %d\n", options.maxres);
      }
    } else if (is("--mincov") || is("-c")) {
      if (hasValue) {
        g_MinCoverage = static_cast<float>(parseLeadingReal(value));
        std::fprintf(stderr, "* min coverage set to %f\n", g_MinCoverage);
      }
    } else if (is("--tileres") || is("-t")) {
      if (hasValue) {
        g_TileRes = parseLeadingInt(value);
        std::fprintf(stderr, "* tile res     set to %d\n", g_TileRes);
      }
    } else if (is("--maxres") || is("-m")) {
      if (hasValue) {
        options.maxres = parseLeadingInt(value);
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
        g_ExportFile = value;
        options.exportOnly = true;
        std::fprintf(stderr, "* exporting to '%s' and ending\n", value);
      }
    } else if (is("--smooth") || is("-s")) {
      g_SmoothNormals = true;
      std::fprintf(stderr, "* smooth normals enabled\n");
      tookValue = false;
    } else {
      if (!isValue) std::fprintf(stderr, "* ignoring unknown option '%s'\n", arg);
      tookValue = false;
    }
  }
  return options;
}
