// Golden files: every golden/*.cg is translated and compared with the GLSL in the
// matching .glsl file; a mismatch shows a unified diff. With
// QUILTMAP_UPDATE_GOLDEN=1 the expected files are rewritten instead. Needs no display
// (GoldenGlTest compiles the expected files on GL).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "GoldenFiles.h"

namespace {

using namespace CgTest;

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, MatchesTheExpectedGlsl) {
  const std::string& name = GetParam();
  Translated actual;
  std::string listing;
  ASSERT_TRUE(translate(name, actual, listing)) << listing;
  const std::string expectedPath = goldenDir() + name + ".glsl";
  const char* update = std::getenv("QUILTMAP_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::ofstream(expectedPath, std::ios::binary) << actual.text;
  }
  std::string expected = readFile(expectedPath);
  if (expected != actual.text) {
    std::string actualPath = std::string(::testing::TempDir()) + "/" + name + ".actual.glsl";
    std::ofstream(actualPath, std::ios::binary) << actual.text;
    std::string diff;
    std::string command = "diff -u '" + expectedPath + "' '" + actualPath + "'";
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[512];
      while (fgets(buffer, sizeof buffer, pipe)) diff += buffer;
      pclose(pipe);
    }
    ADD_FAILURE() << "GLSL of " << name << ".cg differs from " << expectedPath
                  << " (QUILTMAP_UPDATE_GOLDEN=1 rewrites it):\n"
                  << diff;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, Golden, ::testing::ValuesIn(goldenInputs()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

}  // namespace
