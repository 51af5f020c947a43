#pragma once
// The checks a glTF 2.0 file (.gltf text or .glb container) passes before the asset
// import library reads it: a container whose chunks lie inside the file, JSON that
// parses within a nesting bound, and a node tree that the library can expand: it copies
// a node once per parent that lists it, and walks the tree recursively.

#include <cstddef>
#include <cstdint>

class GltfCheck {
 public:
  // Most node copies the expanded tree may hold, and deepest node path.
  static constexpr uint64_t kMostNodeCopies = 1000000;
  static constexpr int kDeepestNodes = 1000;
  static constexpr int kDeepestJson = 512;

  // Checks the file `path` of `fileSize` bytes from its first `size` bytes at `bytes`
  // (glb when it starts with "glTF": its header and JSON chunk; JSON text otherwise:
  // the whole file): the glb header's length and the JSON chunk's length
  // within the file; the JSON nested at most kDeepestJson deep; every node's children
  // indices within the node list, no node its own ancestor, node paths at most
  // kDeepestNodes long and at most kMostNodeCopies node copies under the scenes' roots.
  // Throws Vantor::Errors::Fatal "[Mesh::loadAssimp] <path>: ..." at the first
  // failure; returns when the file passes (or has no node list).
  static void check(const unsigned char* bytes, size_t size, uint64_t fileSize, const char* path);

  // The bytes of a glb file that check() reads: its header and its JSON chunk, from
  // the first 20 bytes at `header`, at most `fileSize`.
  static uint64_t glbCheckedBytes(const unsigned char header[20], uint64_t fileSize);
};
