#pragma once
// The golden files of the translator: every golden/<name>.cg and the GLSL expected
// for it in golden/<name>.glsl. The first line of an input says what to build:
//   // golden: program <profile> <entry> [arguments...]
//   // golden: effect [arguments...]
// A golden/<name>.source stands for one of the program's own GPU programs: its first
// line says what to build as above, its second line is the program's path from the
// source folder ("cg/quiltmap/fp_quiltmap.cg"), whose #include files are read beside it;
// a third line "after the image-processing header" puts the text that image-processing
// effects get in front (as CgImageProcessing::init does).
#include <string>
#include <utility>
#include <vector>

namespace CgTest {

// The folder of the golden files, ending with '/'.
const std::string& goldenDir();

// The names of the inputs (without ".cg" or ".source"), sorted.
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
