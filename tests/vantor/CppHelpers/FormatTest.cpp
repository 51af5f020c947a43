/*
 * Checks the two text helpers: format, which prints into a buffer of limited size, and
 * loadFileIntoString, which returns a file's bytes or throws Fatal with the path in the message.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "vantor/CppHelpers/Format.h"
#include "vantor/Errors/Errors.h"

using namespace Vantor::CppHelpers;

TEST(Format, SharedBufferCutAt4096) {
  EXPECT_STREQ(format("[%s] %d", "Cg", 7), "[Cg] 7");
  const std::string big(5000, 'a');
  // One of the 4096 bytes holds the terminating zero, so 5000 characters are cut to 4095.
  EXPECT_EQ(std::string(format("%s", big.c_str())).size(), 4095u);
}

TEST(LoadFileIntoString, ReadsWholeFilesAndReportsMissingOnes) {
  const std::string path = testing::TempDir() + "load_file_test.txt";
  // The contents are an empty file, which must load as an empty string and not as an error, and
  // one of 9004 bytes.
  for (const std::string& content :
       {std::string(), std::string("a\nb\n") + std::string(9000, 'z')}) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    EXPECT_EQ(loadFileIntoString(path.c_str()), content);
  }
  std::remove(path.c_str());
  try {
    loadFileIntoString("/nonexistent/paint.cg");
    FAIL();
  } catch (const Vantor::Errors::Fatal& e) {
    EXPECT_STREQ(e.message(), "[loadFileIntoString] - file '/nonexistent/paint.cg' not found");
  }
  try {
    // A folder can be opened for reading on Linux but not read, which reaches the second error
    // message.
    loadFileIntoString(testing::TempDir().c_str());
    FAIL();
  } catch (const Vantor::Errors::Fatal& e) {
    EXPECT_NE(std::string(e.message()).find("could not be read"), std::string::npos);
  }
}
