/*
 * Finds the program's data by trying to open the needed files in a list of folders.
 * dataFolderCandidates() makes the ordered list, and findDataPaths() returns the paths of the
 * first folder that passes or ends in a fatal error naming what was missing.
 */
#include "app/startup/DataFolder.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "vantor/Errors/Errors.h"

namespace {

bool isFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

// The first GPU program missing under `cgFolder`, or null.
const char* missingProgram(const std::string& cgFolder) {
  for (const char* program : kGpuPrograms) {
    if (!isFile(cgFolder + "/" + program)) return program;
  }
  return nullptr;
}

// The folder of the running executable; "" when the system does not tell.
std::string executableFolder() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n <= 0) return "";
  // readlink() writes no terminating zero, so the string is built from the returned length.
  const std::string exe(path, size_t(n));
  const size_t slash = exe.find_last_of('/');
  // A slash at index 0 is kept, so an executable in the root gives "/" and not an empty string;
  // "/opt/x/bin/prog" gives "/opt/x/bin".
  return slash == std::string::npos ? "" : exe.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

std::vector<std::string> dataFolderCandidates() {
  std::vector<std::string> folders = {"."};
  const std::string exe = executableFolder();
  if (!exe.empty()) {
    // The installed data lies in share/quiltmap of the folder that holds bin/.
    const size_t slash = exe.find_last_of('/');
    folders.push_back(exe);
    // For "/opt/x/bin" this yields "/opt/x/share/quiltmap".
    folders.push_back((slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) +
                      "/share/quiltmap");
  }
  folders.push_back(QUILTMAP_DATA_DIR);
  std::vector<std::string> unique;
  for (const std::string& f : folders) {
    // Repeats are found by comparing text, so "." and the full path of the same folder both stay.
    if (std::find(unique.begin(), unique.end(), f) == unique.end()) unique.push_back(f);
  }
  return unique;
}

DataPaths findDataPaths(const std::vector<std::string>& candidates,
                        const std::string& givenCgPath) {
  for (const std::string& folder : candidates) {
    if (!isFile(folder + "/paint.cg") || !isFile(folder + "/default.tga")) continue;
    // Without a given Cg folder, a folder lacking a program is passed over and the next one gets
    // its chance.
    if (givenCgPath.empty() && missingProgram(folder + "/cg") != nullptr) continue;
    DataPaths paths{folder, folder + "/paint.cg", folder + "/default.tga",
                    givenCgPath.empty() ? folder + "/cg" : givenCgPath};
    // For a folder's own "cg" the programs were just found above; this check is for the given
    // folder, where a lack is fatal at once.
    if (const char* program = missingProgram(paths.cgPath)) {
      Vantor::Errors::fatal("[main] the Cg folder %s lacks %s", paths.cgPath.c_str(), program);
    }
    return paths;
  }
  std::string looked;
  for (const std::string& folder : candidates) looked += (looked.empty() ? "" : ", ") + folder;
  Vantor::Errors::fatal(
      "[main] cannot find paint.cg and the GPU programs (cg/%s, cg/%s, cg/%s) and "
      "default.tga: looked in %s",
      kGpuPrograms[0], kGpuPrograms[1], kGpuPrograms[2], looked.c_str());
}
