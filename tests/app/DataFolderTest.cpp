// The search for the data folder: the first candidate holding paint.cg, the glyph
// sheet and the GPU programs wins, --cg_path replaces only the Cg folder, and a missing program
// stops with the folders that were searched.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/startup/DataFolder.h"
#include "vantor/Errors/Errors.h"

namespace {

// testing::TempDir() + "quiltmap_data/<name>" with the files listed (empty files;
// "cg" stands for the three GPU programs under cg/).
std::string folder(const std::string& name, const std::vector<std::string>& files) {
  const std::string root = testing::TempDir() + "quiltmap_data/";
  const std::string dir = root + name;
  for (const std::string& d : {root, dir, dir + "/cg", dir + "/cg/quiltmap", dir + "/cg/brindle"}) {
    mkdir(d.c_str(), 0755);
  }
  std::vector<std::string> paths;
  for (const std::string& f : files) {
    if (f == "cg") {
      for (const char* program : kGpuPrograms) paths.push_back(dir + "/cg/" + program);
    } else {
      paths.push_back(dir + "/" + f);
    }
  }
  for (const std::string& p : paths) {
    std::FILE* file = std::fopen(p.c_str(), "wb");
    EXPECT_NE(file, nullptr) << p;
    if (file != nullptr) std::fclose(file);
  }
  return dir;
}

std::string failure(const std::vector<std::string>& candidates, const std::string& cgPath) {
  try {
    findDataPaths(candidates, cgPath);
  } catch (const Vantor::Errors::Fatal& e) {
    return e.message();
  }
  return "";
}

TEST(DataFolder, FirstCompleteFolderWins) {
  const std::string empty = folder("empty", {});
  const std::string paintOnly = folder("paint_only", {"paint.cg", "default.tga"});
  const std::string noGlyphs = folder("no_glyphs", {"paint.cg", "cg"});
  const std::string full = folder("full", {"paint.cg", "default.tga", "cg"});
  const std::string other = folder("other", {"paint.cg", "default.tga", "cg"});

  const DataPaths found = findDataPaths({empty, paintOnly, noGlyphs, full, other}, "");
  EXPECT_EQ(found.folder, full);
  EXPECT_EQ(found.paintSource, full + "/paint.cg");
  EXPECT_EQ(found.glyphSheet, full + "/default.tga");
  EXPECT_EQ(found.cgPath, full + "/cg");

  // --cg_path: the first folder with paint.cg, the programs from the given folder.
  const DataPaths given = findDataPaths({empty, paintOnly, full}, other + "/cg");
  EXPECT_EQ(given.folder, paintOnly);
  EXPECT_EQ(given.cgPath, other + "/cg");
}

TEST(DataFolder, MissingProgramsNameTheFolders) {
  const std::string empty = folder("none", {});
  const std::string paintOnly = folder("paint_only2", {"paint.cg", "default.tga"});
  EXPECT_EQ(failure({empty, paintOnly}, ""),
            "[main] cannot find paint.cg and the GPU programs (cg/quiltmap/fp_quiltmap.cg, "
            "cg/brindle/vp_tree.cg, cg/brindle/fp_color_tree.cg) and default.tga: looked in " +
                empty + ", " + paintOnly);
  EXPECT_EQ(failure({paintOnly}, empty + "/cg"),
            "[main] the Cg folder " + empty + "/cg lacks quiltmap/fp_quiltmap.cg");
}

TEST(DataFolder, CandidatesStartInTheWorkingFolder) {
  const std::vector<std::string> candidates = dataFolderCandidates();
  ASSERT_GE(candidates.size(), 3u);
  EXPECT_EQ(candidates[0], ".");
  // Then the folder of this executable and the data folder beside its bin/.
  const std::string bin = candidates[1];
  EXPECT_EQ(candidates[2], bin.substr(0, bin.find_last_of('/')) + "/share/quiltmap");
}

}  // namespace
