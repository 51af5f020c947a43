/*
 * Pins down how errors travel as exceptions and what their texts look like. Fatal carries a
 * bounded message to which VANTOR_CALLER adds a line at each layer it passes, and CgException can
 * be caught as Fatal. The two assertion macros differ in effect: VANTOR_CHECK throws,
 * VANTOR_ASSERT prints and ends the process. The last tests cover brindleError, which reports and
 * returns, and corbelError, which throws.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vantor/CgHelpers/CgException.h"
#include "vantor/Errors/Errors.h"
#include "vantor/Errors/LibraryErrors.h"

using Vantor::Errors::Fatal;

namespace {

// A chain of three calls, two of them wrapped in VANTOR_CALLER, so the message reaches messageOf
// with two caller lines.
void innermost() { Vantor::Errors::fatal("GPUTex::create2D - GL Error"); }
void middle() { VANTOR_CALLER(innermost()); }
void outer() { VANTOR_CALLER(middle()); }

std::string messageOf(void (*f)()) {
  try {
    f();
  } catch (const Fatal& e) {
    return e.message();
  }
  // Without an exception the empty string fails the caller's prefix check.
  return "";
}

}  // namespace

TEST(Errors, CallerAnnotationAddsOneLinePerLayer) {
  const std::string m = messageOf(outer);
  const std::string first = "GPUTex::create2D - GL Error\n  [caller] file ";
  ASSERT_EQ(m.compare(0, first.size(), first), 0) << m;
  // Counting starts at 1 for the message itself; each line break adds one and must be followed by
  // the 16 characters of the caller prefix. Two wrapped calls therefore give 3.
  size_t lines = 1, pos = 0;
  while ((pos = m.find('\n', pos)) != std::string::npos) {
    ++lines;
    ++pos;
    EXPECT_EQ(m.compare(pos, 16, "  [caller] file "), 0) << m;
  }
  EXPECT_EQ(lines, 3u);
}

TEST(Errors, MessagesAreCutToTheirBuffers) {
  const std::string longText(3000, 'x');
  const Fatal f(longText.c_str());
  // One byte goes to the terminating zero: 1024 leaves 1023 characters here, 512 leaves 511 below.
  EXPECT_EQ(std::string(f.message()), longText.substr(0, 1023));
  const CBrindleException b(longText.c_str());
  EXPECT_EQ(std::string(b.message()), longText.substr(0, 511));
  try {
    Vantor::Errors::fatal("%s", longText.c_str());
  } catch (const Fatal& e) {
    EXPECT_EQ(std::strlen(e.message()), 1023u);
  }
}

TEST(Errors, CgExceptionIsCaughtAsFatal) {
  try {
    throw Vantor::CgHelpers::CgException("[CgShader] compile error");
  } catch (const Fatal& e) {
    EXPECT_STREQ(e.message(), "[CgShader] compile error");
    return;
  }
  FAIL();
}

TEST(Errors, ThrowingAssertionNamesExpressionFileAndLine) {
  try {
    VANTOR_CHECK(1 + 1 == 3);
  } catch (const Fatal& e) {
    const std::string m = e.message();
    EXPECT_EQ(m.rfind("**ASSERT FAILED** 1 + 1 == 3, file ", 0), 0u) << m;
    EXPECT_NE(m.find("ErrorsTest.cpp, line "), std::string::npos) << m;
    // The thrown text has no line break at its end, unlike the one the hard assertion prints.
    EXPECT_EQ(m.back() != '\n', true);
    return;
  }
  FAIL();
}

TEST(ErrorsDeathTest, HardAssertionPrintsAndExitsWithMinusOne) {
  // The system keeps only the low eight bits of an exit status, so -1 arrives as 255.
  EXPECT_EXIT(VANTOR_ASSERT(2 < 1), testing::ExitedWithCode(255),
              "^\\*\\*ASSERT FAILED\\*\\* 2 < 1, file .*ErrorsTest.cpp, line [0-9]+\n$");
}

TEST(Errors, BrindleErrorReportsThenReturnsBuffer) {
  char buffer[CBrindleException::kMessageSize];
  testing::internal::CaptureStderr();
  char* m =
      brindleError(buffer, "CVertex: cannot normalize zero length vector in %s", "CVertex::unit");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[ERROR] CVertex: cannot normalize zero length vector in CVertex::unit\n");
  // The text is formatted into the caller's own buffer and that pointer comes back, ready to be
  // passed to an exception. The "[ERROR] " prefix and the line break go to stderr only.
  EXPECT_EQ(m, buffer);
  EXPECT_STREQ(CBrindleException(m).message(),
               "CVertex: cannot normalize zero length vector in CVertex::unit");
}

TEST(Errors, CorbelErrorThrowsSilently) {
  testing::internal::CaptureStderr();
  try {
    corbelError("CTexture - cannot load %s", "font.tga");
    FAIL();
  } catch (const CCorbelException& e) {
    EXPECT_STREQ(e.message(), "CTexture - cannot load font.tga");
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
