/*
 * Checks how Cg source paths are built and how the fragment program loader reports a missing file
 * or a failed compile. The Cg path is state shared by the whole process, so each test that changes
 * it saves the old value first and sets it back afterwards. setCgPath and the loader also write to
 * standard error, which is captured either to compare it or to keep it out of the test output.
 */
#include <gtest/gtest.h>

#include <stdexcept>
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
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // message begins with a newline, which ends the unfinished "loading" line.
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

TEST_F(GpuTree, CompileFailureOfAProgramShowsTheListing) {
  const std::string saved = cgPath();
  testing::internal::CaptureStderr();
  setCgPath(QUILTMAP_TEST_DIR "/fixtures");
  const std::string path = cgSourcePath(cgPath(), "broken.cg");
  std::string message;
  try {
    cg_loadFragmentProgram("broken.cg", nullptr);
    // ADD_FAILURE records the failure and goes on, so the path is still restored and the capture
    // closed; FAIL would return from the test here.
    ADD_FAILURE();
  } catch (const CBrindleException& e) {
    message = e.message();
  }
  setCgPath(saved.c_str());
  const std::string err = testing::internal::GetCapturedStderr();
  // The runtime's listing, at the line of the fault, in the message and on standard error.
  const std::string head = "\n[Cg] cg_loadFragmentProgram - Unable to compile " + path + "\n";
  EXPECT_EQ(message.rfind(head, 0), 0u) << message;
  // The search starts after the head, so the match must come from the compiler's listing.
  EXPECT_NE(message.find(path + "(3) : error: ", head.size()), std::string::npos) << message;
  EXPECT_NE(err.find("[ERROR] " + message + "\n"), std::string::npos) << err;
  // The failure was reported by the loader: no error is left pending for the next call.
  EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

TEST_F(GpuTree, CompileFailureIsTheLoadersAlsoUnderTheEffectsErrorHandler) {
  // The effects' handler throws from inside a failing call; the loader still reports.
  cgSetErrorHandler([](CGcontext, CGerror, void*) { throw std::runtime_error("handler"); },
                    nullptr);
  const std::string saved = cgPath();
  testing::internal::CaptureStderr();
  setCgPath(QUILTMAP_TEST_DIR "/fixtures");
  // The expected type matters: a std::runtime_error from the handler escaping the loader would
  // fail the test.
  EXPECT_THROW(cg_loadFragmentProgram("broken.cg", nullptr), CBrindleException);
  setCgPath(saved.c_str());
  testing::internal::GetCapturedStderr();
  void* data = nullptr;
  // The loader must leave the caller's handler installed. It is then removed, since it belongs to
  // the Cg runtime and would throw in later tests.
  EXPECT_NE(cgGetErrorHandler(&data), nullptr);
  cgSetErrorHandler(nullptr, nullptr);
}
