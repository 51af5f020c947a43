#include "mesh/ThreeDsChunks.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "vantor/Errors/Errors.h"

namespace {

// How a chunk's children follow its own data.
enum class Body { Leaf, Children, NameThenChildren, FaceListThenChildren, FixedThenChildren };
struct Kind {
  Body body;
  size_t fixed;  // bytes of own data before the children for FixedThenChildren
};

// Chunks whose body is nothing but children.
constexpr uint16_t kParents[] = {
    0x4D4D, 0x3DAA, 0xC23D, 0x3D3D,                  // top chunks, scene data
    0xB000, 0xB001, 0xB002, 0xB003, 0xB004, 0xB005,  // keyframer and its nodes
    0xB006, 0xB007,                                  //
    0x4100, 0xAFFF,                                  // triangle object, material entry
    0xA010, 0xA020, 0xA030,                          // material colours
    0xA040, 0xA041, 0xA050, 0xA052, 0xA053, 0xA084,  // material percentages
    0xA200, 0xA204, 0xA210, 0xA220, 0xA230, 0xA33A,  // material maps and masks
    0xA33C, 0xA33D, 0xA33E, 0xA340, 0xA342, 0xA344,  //
    0xA346, 0xA348, 0xA34A, 0xA34C,                  //
    0x2100, 0x1200, 0x3000,  // ambient light, solid background, default view
};

Kind kindOf(uint16_t id) {
  if (std::find(std::begin(kParents), std::end(kParents), id) != std::end(kParents)) {
    return {Body::Children, 0};
  }
  switch (id) {
    case 0x4000: return {Body::NameThenChildren, 0};
    case 0x4120: return {Body::FaceListThenChildren, 0};
    case 0x1300:
      return {Body::FixedThenChildren, 4};  // gradient midpoint
    // Fog, distance cue and layer fog settings.
    case 0x2200:
    case 0x2300:
    case 0x2302: return {Body::FixedThenChildren, 16};
    case 0x7001: return {Body::FixedThenChildren, 14};  // viewport layout words
    case 0x4600: return {Body::FixedThenChildren, 12};  // light position
    case 0x4610: return {Body::FixedThenChildren, 20};  // spotlight target, hotspot, falloff
    case 0x4700: return {Body::FixedThenChildren, 32};  // camera position, target, roll, lens
    default: return {Body::Leaf, 0};
  }
}

bool isTop(uint16_t id) { return id == 0x4D4D || id == 0x3DAA || id == 0xC23D || id == 0x3D3D; }

}  // namespace

std::vector<ThreeDsChunks::Chunk> ThreeDsChunks::walk(const unsigned char* bytes, size_t size,
                                                      const char* path) {
  if (size < kHeader || !isTop(u16(bytes))) {
    const char* why = size == 0        ? "the file is empty"
                      : size < kHeader ? "not a 3ds file: shorter than a chunk"
                                       : "not a 3ds file: no main chunk";
    Vantor::Errors::fatal("[Mesh::load3DS] Cannot open file %s (%s)", path, why);
  }
  std::vector<Chunk> chunks;
  // Open containers: index of the chunk and the offset of its next child.
  struct Open {
    size_t index, next;
  };
  std::vector<Open> open;
  size_t at = 0, parent = kNone, parentEnd = size;
  for (;;) {
    // The header of the chunk at `at` inside its parent (or the file).
    if (parentEnd - at < kHeader) {
      Vantor::Errors::fatal(
          "[Mesh::load3DS] chunk header at offset %zu runs past its parent "
          "0x%04X in file %s",
          at, chunks[parent].id, path);
    }
    Chunk c{u16(bytes + at), at, u32(bytes + at + 2), bytes + at + kHeader, 0, parent, 0};
    if (c.length < kHeader) {
      Vantor::Errors::fatal(
          "[Mesh::load3DS] chunk 0x%04X at offset %zu has length %zu, below "
          "its 6-byte header in file %s",
          c.id, at, c.length, path);
    }
    if (c.length > parentEnd - at) {
      Vantor::Errors::fatal("[Mesh::load3DS] chunk 0x%04X at offset %zu runs past %s in file %s",
                            c.id, at, parent == kNone ? "the end of the file" : "its parent", path);
    }
    // The chunk's own data, and where its children start.
    const size_t body = c.length - kHeader;
    const Kind kind = kindOf(c.id);
    switch (kind.body) {
      case Body::Leaf: c.dataSize = body; break;
      case Body::Children: c.dataSize = 0; break;
      case Body::NameThenChildren: {
        const void* nul = std::memchr(c.data, 0, body);
        if (nul == nullptr) {
          Vantor::Errors::fatal(
              "[Mesh::load3DS] chunk 0x%04X at offset %zu holds a name not "
              "terminated inside it in file %s",
              c.id, at, path);
        }
        c.dataSize = static_cast<size_t>(static_cast<const unsigned char*>(nul) - c.data) + 1;
        break;
      }
      case Body::FaceListThenChildren: {
        const size_t faces = body >= 2 ? u16(c.data) : 0;
        c.dataSize = 2 + 8 * faces;
        if (body < c.dataSize) {
          Vantor::Errors::fatal(
              "[Mesh::load3DS] chunk 0x%04X at offset %zu holds %zu faces in "
              "%zu bytes in file %s",
              c.id, at, faces, body, path);
        }
        break;
      }
      case Body::FixedThenChildren:
        c.dataSize = kind.fixed;
        if (body < c.dataSize) {
          Vantor::Errors::fatal(
              "[Mesh::load3DS] chunk 0x%04X at offset %zu is shorter than its "
              "%zu bytes of data in file %s",
              c.id, at, kind.fixed, path);
        }
        break;
    }
    chunks.push_back(c);
    if (!open.empty()) open.back().next = at + c.length;
    if (kind.body == Body::Leaf) {
      chunks.back().end = chunks.size();
    } else {
      open.push_back({chunks.size() - 1, at + kHeader + c.dataSize});
    }
    // Close the containers whose children are all read; the next chunk follows.
    while (!open.empty() && open.back().next == chunks[open.back().index].offset +
                                                    chunks[open.back().index].length) {
      chunks[open.back().index].end = chunks.size();
      open.pop_back();
    }
    if (open.empty()) break;
    parent = open.back().index;
    at = open.back().next;
    parentEnd = chunks[parent].offset + chunks[parent].length;
  }
  return chunks;
}
