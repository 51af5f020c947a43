#pragma once
// The Cg context, profiles and source folder of the GPU octree programs, and the two
// program loaders.

#include <string>

#include "platform/cg/Cg.h"
#include "platform/cg/CgGL.h"

// The sources of the GPU octree programs, relative to the Cg path: the main fragment
// program, the tree's vertex program and its colour fragment program.
inline constexpr const char* kMainFragmentSource = "quiltmap/fp_quiltmap.cg";
inline constexpr const char* kTreeVertexSource = "brindle/vp_tree.cg";
inline constexpr const char* kColorTreeSource = "brindle/fp_color_tree.cg";
inline constexpr const char* kGpuPrograms[3] = {kMainFragmentSource, kTreeVertexSource,
                                                kColorTreeSource};

// Creates the context, picks the latest vertex and fragment profiles the driver
// offers (with their optimal options), reports the fragment profile on standard
// error, lets the runtime manage texture units and empties the Cg path. Once, at
// start-up, with a GL context current.
void initCgPrograms();

// Sets the folder of the Cg sources (cut to 1023 characters) and reports it.
void setCgPath(const char* path);

// The folder set by setCgPath.
const char* cgPath();

CGcontext cgProgramsContext();
CGprofile cgVertexProfile();
CGprofile cgFragmentProfile();

// Loads `file` (relative to the Cg path) with the vertex profile. Throws
// CBrindleException when the file does not exist or does not compile.
CGprogram cg_loadVertexProgram(const char* file = kTreeVertexSource);

// Loads `file` (relative to the Cg path) with the fragment profile and the
// null-terminated compile arguments `args` (may be null). Throws like the vertex
// loader.
CGprogram cg_loadFragmentProgram(const char* file, const char** args);

// The path of `file` under `folder`, every '/' and '\' turned into this platform's
// separator.
std::string cgSourcePath(const char* folder, const char* file);
