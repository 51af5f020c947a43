/*
 * Feeds small PLY files from memory to PlyHeaderCheck and compares the exact refusal, or an empty
 * string when the header is accepted. The cases cover counts that the bytes after the header
 * cannot hold, a missing end line, missing or negative counts and an unknown format.
 */
#include <gtest/gtest.h>

#include <string>

#include "mesh/PlyHeaderCheck.h"
#include "vantor/Errors/Errors.h"

namespace {

// The check's message for `file` ("" when it passes).
std::string refusal(const std::string& file) {
  try {
    PlyHeaderCheck::check(reinterpret_cast<const unsigned char*>(file.data()), file.size(),
                          file.size(), "f.ply");
  } catch (const Vantor::Errors::Fatal& e) {
    return e.message();
  }
  return "";
}

TEST(PlyHeaderCheck, HeadersThatLieAboutTheirFileAreRefused) {
  const std::string ascii =
      "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
      "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n";
  const std::string body = "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
  // Three vertices of three 4-byte floats need exactly the 36 bytes appended here. Dropping one
  // leaves 35, the smallest shortage.
  const std::string binary =
      "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\n"
      "property float y\nproperty float z\nend_header\n" +
      std::string(36, '\0');
  const std::string p = "[Mesh::loadAssimp] f.ply: ";
  struct Case {
    std::string file, error;
  };
  // 1099511627776 is 2^40, so the count has to be held in more than 32 bits to be reported
  // correctly. A misspelt end line counts as no end line, just like a header cut in the middle of
  // a word.
  const Case cases[] = {
      {ascii + body, ""},
      {binary, ""},
      {binary.substr(0, binary.size() - 1),
       p + "the PLY header declares 3 vertex elements, more than the 35 bytes after it can hold"},
      {"ply\nformat ascii 1.0\nelement vertex 1099511627776\nproperty float x\nend_header\n1\n",
       p + "the PLY header declares 1099511627776 vertex elements, more than the 2 bytes after "
           "it can hold"},
      {"ply\nformat ascii 1.0\nelement vertex 3\nend_h8ader\n0 0 0\n",
       p + "the PLY header has no end_header line"},
      {"ply\nformat ascii 1.0\nelem", p + "the PLY header has no end_header line"},
      {"ply\nformat ascii 1.0\nelement vertex\nend_header\n",
       p + "the PLY element 'vertex' has no count"},
      {"ply\nformat ascii 1.0\nelement vertex -3\nend_header\n",
       p + "the PLY element 'vertex' has no count"},
      {"ply\nformat utf8 1.0\nend_header\n",
       p + "the PLY format 'utf8' is none of ascii, binary_little_endian, binary_big_endian"},
  };
  for (const Case& c : cases) EXPECT_EQ(refusal(c.file), c.error) << c.file;
}

}  // namespace
