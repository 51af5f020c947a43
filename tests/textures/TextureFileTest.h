#pragma once
// Small texture files written by the tests: bytes to a file in the test's temporary
// folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace texturetest {

using Bytes = std::vector<uint8_t>;

// Writes `bytes` to `name` in the temporary folder and returns the path.
inline std::string writeFile(const std::string& name, const Bytes& bytes) {
  const std::string path = testing::TempDir() + name;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

inline Bytes concat(Bytes a, const std::string& text) {
  a.insert(a.end(), text.begin(), text.end());
  return a;
}

}  // namespace texturetest
