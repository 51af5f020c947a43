#pragma once
// The golden files of the translator: every golden/<name>.cg and the GLSL expected
// for it in golden/<name>.glsl. The first line of an input says what to build:
//   // golden: program <profile> <entry> [arguments...]
//   // golden: effect [arguments...]
#include <string>
#include <utility>
#include <vector>

namespace CgTest {

// The folder of the golden files, ending with '/'.
const std::string& goldenDir();

// The names of the inputs (without ".cg"), sorted.
std::vector<std::string> goldenInputs();

// The whole text of a file ("" if it cannot be read).
std::string readFile(const std::string& path);

struct Translated {
  std::string text;                                        // all shaders with their headers
  std::vector<std::pair<std::string, std::string>> pairs;  // vertex, fragment GLSL ("" if absent)
};

// Translates golden/<name>.cg; false with the compiler's listing in `listing`.
bool translate(const std::string& name, Translated& out, std::string& listing);

}  // namespace CgTest
