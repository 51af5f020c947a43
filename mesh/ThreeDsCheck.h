#pragma once
// The checks a .3ds file passes before lib3ds reads it: its chunk tree, and every
// count, index and name that lib3ds would trust while reading.

#include <cstddef>

class ThreeDsCheck {
 public:
  // Checks the `size` bytes at `bytes` (the whole file `path`): the chunk tree
  // (ThreeDsChunks::walk); the point, point flag, texel, face, smoothing,
  // material-group and matrix chunks against their chunk sizes and counts; the face
  // indices of every mesh against its point count and the material-group face
  // indices against their face count; point and matrix values finite; names
  // terminated inside their chunk and shorter than lib3ds's 64-byte name buffers;
  // keyframe tracks against their key counts; keyframer node ids unique and their
  // parent links free of cycles. Throws Vantor::Errors::Fatal "[Mesh::load3DS] ..."
  // naming `path` at the first failure; returns when the file passes.
  static void check(const unsigned char* bytes, size_t size, const char* path);
};
