#pragma once
// The checks a PLY file passes before the asset import library reads it: a header
// that ends, and element counts that the bytes after it can hold.

#include <cstddef>
#include <cstdint>

class PlyHeaderCheck {
 public:
  // Checks the PLY file `path` of `fileSize` bytes from its first `size` bytes at
  // `bytes` (at most kLargestHeader are looked at): the header ends with an "end_header" line
  // within its first 64 KiB, its format line names ascii, binary_little_endian or
  // binary_big_endian, and every "element <name> <count>" is a count whose elements fit in the
  // bytes after the header (at least the sizes of their properties in a binary file, two bytes per
  // property in a text one). Throws Vantor::Errors::Fatal "[Mesh::loadAssimp] <path>:
  // ..." at the first failure, naming what is wrong; returns when the file passes.
  static void check(const unsigned char* bytes, size_t size, uint64_t fileSize, const char* path);

  static constexpr size_t kLargestHeader = 64 * 1024;
};
