#include <gtest/gtest.h>

#include <string>

#include "gputree/CgPrograms.h"
#include "tests/gputree/GpuTreeFixture.h"
#include "vantor/Errors/LibraryErrors.h"

TEST(CgPrograms, SourcePathUsesThePlatformSeparator) {
  EXPECT_EQ(cgSourcePath("./cg", "brindle/vp_tree.cg"), "./cg/brindle/vp_tree.cg");
  EXPECT_EQ(cgSourcePath(".\\cg", "quiltmap\\fp_quiltmap.cg"), "./cg/quiltmap/fp_quiltmap.cg");
}

TEST_F(GpuTree, LoadersReportMissingFilesAndLongPathsAreCut) {
  testing::internal::CaptureStderr();
  try {
    cg_loadFragmentProgram("quiltmap/none.cg", nullptr);
    FAIL();
  } catch (const CBrindleException& e) {
    EXPECT_EQ(std::string(e.message()), "\n[Cg] cg_loadFragmentProgram - File " +
                                            cgSourcePath(cgPath(), "quiltmap/none.cg") +
                                            " does not exist");
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("[Cg] loading quiltmap/none.cg ... [ERROR] \n[Cg] cg_loadFragmentProgram", 0),
            0u)
      << err;

  // A path longer than the buffer keeps its first 1023 characters.
  const std::string saved = cgPath();
  const std::string longPath(1500, 'p');
  testing::internal::CaptureStderr();
  setCgPath(longPath.c_str());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::string(cgPath()), longPath.substr(0, 1023));
  testing::internal::CaptureStderr();
  setCgPath(saved.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cg path set to: " + saved + "\n");
}

TEST_F(GpuTree, CompileFailureOfAProgramIsABrindleError) {
  const std::string saved = cgPath();
  testing::internal::CaptureStderr();
  setCgPath(QUILTMAP_TEST_DIR "/fixtures");
  try {
    cg_loadFragmentProgram("broken.cg", nullptr);
    FAIL();
  } catch (const CBrindleException& e) {
    EXPECT_NE(std::string(e.message()).find("[Cg] cg_loadFragmentProgram - Unable to compile"),
              std::string::npos)
        << e.message();
  }
  setCgPath(saved.c_str());
  testing::internal::GetCapturedStderr();
}
