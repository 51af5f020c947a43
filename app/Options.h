#pragma once
#include "app/Settings.h"

// Reads the options of the command line into the settings and returns the start-up
// values. argv[1] is the mesh path (argc >= 2); every argument from it on is compared
// with the option names. Each option that takes effect echoes its line on standard
// error; a value-taking option given last, and an unknown argument, are skipped.
StartupOptions scanOptions(int argc, const char* const* argv);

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
// when `maxDepth` is outside 1 to kLargestDepth.
int32_t buildResolution(int32_t maxDepth, int32_t maxres);
