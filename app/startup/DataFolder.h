#pragma once
// Where the program finds its data: "paint.cg", the glyph sheet "default.tga" and the
// GPU programs under "cg/". The folders are tried in order: the working folder, the
// folder of the executable, and the installed data folder (share/quiltmap beside the executable's
// bin/, then the one the build was configured for).

#include <string>
#include <vector>

#include "gputree/CgPrograms.h"  // kGpuPrograms, the sources looked for under cg/

struct DataPaths {
  std::string folder;       // the folder used, as listed by the candidates
  std::string paintSource;  // folder + "/paint.cg"
  std::string glyphSheet;   // folder + "/default.tga"
  std::string cgPath;       // the given Cg folder, else folder + "/cg"
};

// The candidate folders in order, without repeats: ".", the executable's folder,
// "share/quiltmap" in the parent of that folder, and the configured data folder.
std::vector<std::string> dataFolderCandidates();

// The first folder of `candidates` that holds "paint.cg" and "default.tga" and, when
// `givenCgPath` is
// empty, the GPU programs under its "cg/"; with `givenCgPath` (option --cg_path) the
// programs are looked for there only. Throws Vantor::Errors::Fatal before anything is
// loaded when no folder fits ("[main] cannot find paint.cg and the GPU programs
// (cg/...) and default.tga: looked in <folders>") or a program is missing from the given Cg folder
// ("[main] the Cg folder <folder> lacks <program>").
DataPaths findDataPaths(const std::vector<std::string>& candidates, const std::string& givenCgPath);
