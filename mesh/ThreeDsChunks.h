#pragma once
// The chunk tree of a .3ds file. Every chunk starts with a 6-byte header, a 2-byte id
// and a 4-byte length that counts the header, the chunk's own data and its children
// (both little-endian). Container chunks hold their children after their own data:
// none for most, a name for a named object, the face list for a face array.

#include <cstddef>
#include <cstdint>
#include <vector>

class ThreeDsChunks {
 public:
  struct Chunk {
    uint16_t id;
    size_t offset;              // of the header in the file
    size_t length;              // the length field: header, data and children
    const unsigned char* data;  // the bytes after the header, inside the file buffer
    size_t dataSize;            // the chunk's own data: its whole body unless a container
    size_t parent;              // index of the enclosing chunk; kNone for the top chunk
    size_t end;                 // one past the index of its last descendant
  };
  static constexpr size_t kNone = static_cast<size_t>(-1);
  static constexpr size_t kHeader = 6;

  // Walks the `size` bytes at `bytes` (which must outlive the result) as one top chunk
  // and the tree below it; bytes after the top chunk are not read. Returns the chunks
  // in file order, every parent before its children. Throws Vantor::Errors::Fatal
  // naming `path` "[Mesh::load3DS] Cannot open file <path> (<why>)" when the file is
  // empty or does not start with a .3ds top chunk, and "[Mesh::load3DS] chunk 0x<id> at offset <n>
  // ... in file <path>" when a chunk is shorter than its header, runs past its parent or the file,
  // or its own data (a name not terminated inside it, a face list longer than the chunk) does not
  // fit.
  static std::vector<Chunk> walk(const unsigned char* bytes, size_t size, const char* path);

  // Little-endian reads at `p` (2 or 4 readable bytes).
  static uint16_t u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
  static uint32_t u32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  }
};
