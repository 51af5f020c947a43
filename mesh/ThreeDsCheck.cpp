#include "mesh/ThreeDsCheck.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "mesh/ThreeDsChunks.h"
#include "vantor/Errors/Errors.h"

namespace {

using Chunk = ThreeDsChunks::Chunk;

constexpr size_t kNameBuffer = 64;  // lib3ds's name fields, terminator included

// Fails unless the chunk's data hold, after `skip` bytes, a count (u16) and
// count * itemSize bytes; returns the count.
size_t countedArray(const Chunk& c, size_t skip, size_t itemSize, const char* what,
                    const char* path) {
  if (c.dataSize < skip + 2) {
    Vantor::Errors::fatal(
        "[Mesh::load3DS] chunk 0x%04X at offset %zu is too short for its %s "
        "count in file %s",
        c.id, c.offset, what, path);
  }
  const size_t count = ThreeDsChunks::u16(c.data + skip);
  if (c.dataSize - skip - 2 < count * itemSize) {
    Vantor::Errors::fatal(
        "[Mesh::load3DS] chunk 0x%04X at offset %zu holds %zu %s in %zu bytes "
        "in file %s",
        c.id, c.offset, count, what, c.dataSize, path);
  }
  return count;
}

// Fails unless a name terminated inside the chunk's data and shorter than lib3ds's
// buffer starts `at` bytes into it; returns the offset after its terminator.
size_t name(const Chunk& c, size_t at, const char* path) {
  const void* nul = at < c.dataSize ? std::memchr(c.data + at, 0, c.dataSize - at) : nullptr;
  if (nul == nullptr) {
    Vantor::Errors::fatal(
        "[Mesh::load3DS] chunk 0x%04X at offset %zu holds a name not "
        "terminated inside it in file %s",
        c.id, c.offset, path);
  }
  const size_t length = static_cast<size_t>(static_cast<const unsigned char*>(nul) - c.data) - at;
  if (length >= kNameBuffer) {
    Vantor::Errors::fatal(
        "[Mesh::load3DS] chunk 0x%04X at offset %zu holds a name of %zu "
        "characters (at most 63) in file %s",
        c.id, c.offset, length, path);
  }
  return at + length + 1;
}

// Fails unless the `count` floats `at` bytes into the chunk's data (inside it) are
// finite numbers: a point or matrix value of infinity or NaN is damage.
void finiteFloats(const Chunk& c, size_t at, size_t count, const char* path) {
  for (size_t k = 0; k < count; ++k) {
    const uint32_t bits = ThreeDsChunks::u32(c.data + at + 4 * k);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) {
      Vantor::Errors::fatal(
          "[Mesh::load3DS] chunk 0x%04X at offset %zu holds %s, not a finite "
          "number, in file %s",
          c.id, c.offset, std::isnan(value) ? "NaN" : "infinity", path);
    }
  }
}

// The face count of a face array (the walker has checked that its list fits).
size_t faceCount(const Chunk& faceArray) { return ThreeDsChunks::u16(faceArray.data); }

// Points of the last point array and faces of the last face array among the direct
// children of the triangle object `mesh`: the ones lib3ds keeps.
void checkMesh(const std::vector<Chunk>& chunks, size_t mesh, const char* path) {
  size_t points = 0;
  const Chunk* faces = nullptr;
  for (size_t i = mesh + 1; i < chunks[mesh].end; ++i) {
    if (chunks[i].parent != mesh) continue;
    if (chunks[i].id == 0x4110) points = ThreeDsChunks::u16(chunks[i].data);
    if (chunks[i].id == 0x4120) faces = &chunks[i];
  }
  if (faces == nullptr) return;
  const char* meshName = chunks[chunks[mesh].parent].id == 0x4000
                             ? reinterpret_cast<const char*>(chunks[chunks[mesh].parent].data)
                             : "";
  const size_t count = faceCount(*faces);
  for (size_t f = 0; f < count; ++f) {
    for (int corner = 0; corner < 3; ++corner) {
      const size_t p = ThreeDsChunks::u16(faces->data + 2 + 8 * f + 2 * corner);
      if (p >= points) {
        Vantor::Errors::fatal(
            "[Mesh::load3DS] face %zu of mesh '%.64s' references point %zu of "
            "%zu in file %s",
            f, meshName, p, points, path);
      }
    }
  }
}

// The keyframer nodes: lib3ds links every node under the node its parent id names and
// relinks the nodes that name it, recursively, so the ids must be unique and the
// parent links free of cycles.
void checkNodes(const std::vector<Chunk>& chunks, const char* path) {
  constexpr uint32_t kNoNode = 0xFFFF;
  struct Node {
    uint32_t id = 0, parent = 0;  // lib3ds's values for a node without id or header chunk
    const Chunk* chunk;
  };
  std::vector<Node> nodes;
  for (size_t i = 0; i < chunks.size(); ++i) {
    const Chunk& c = chunks[i];
    if (c.id < 0xB001 || c.id > 0xB007 || c.parent == ThreeDsChunks::kNone ||
        chunks[c.parent].id != 0xB000) {
      continue;
    }
    Node node;
    node.chunk = &c;
    for (size_t j = i + 1; j < c.end; ++j) {
      if (chunks[j].parent != i) continue;
      if (chunks[j].id == 0xB030) node.id = ThreeDsChunks::u16(chunks[j].data);
      if (chunks[j].id == 0xB010) {
        const size_t nameEnd = std::strlen(reinterpret_cast<const char*>(chunks[j].data)) + 1;
        node.parent = ThreeDsChunks::u16(chunks[j].data + nameEnd + 4);
      }
    }
    nodes.push_back(node);
  }
  std::map<uint32_t, size_t> byId;
  for (size_t k = 0; k < nodes.size(); ++k) {
    if (nodes[k].id != kNoNode && !byId.emplace(nodes[k].id, k).second) {
      Vantor::Errors::fatal(
          "[Mesh::load3DS] chunk 0x%04X at offset %zu repeats node id %u in "
          "file %s",
          nodes[k].chunk->id, nodes[k].chunk->offset, nodes[k].id, path);
    }
  }
  // Follow the parent links from every node; a link back into the path is a cycle.
  enum : char { kUnseen, kOnPath, kDone };
  std::vector<char> state(nodes.size(), kUnseen);
  for (size_t k = 0; k < nodes.size(); ++k) {
    std::vector<size_t> walked;
    size_t at = k;
    while (state[at] == kUnseen) {
      state[at] = kOnPath;
      walked.push_back(at);
      const auto parent = byId.find(nodes[at].parent);
      if (parent == byId.end()) break;
      at = parent->second;
      if (state[at] == kOnPath) {
        Vantor::Errors::fatal(
            "[Mesh::load3DS] chunk 0x%04X at offset %zu makes node %u its own "
            "ancestor in file %s",
            nodes[at].chunk->id, nodes[at].chunk->offset, nodes[at].id, path);
      }
    }
    for (size_t w : walked) state[w] = kDone;
  }
}

}  // namespace

void ThreeDsCheck::check(const unsigned char* bytes, size_t size, const char* path) {
  const std::vector<Chunk> chunks = ThreeDsChunks::walk(bytes, size, path);
  for (size_t i = 0; i < chunks.size(); ++i) {
    const Chunk& c = chunks[i];
    const Chunk* parent = c.parent == ThreeDsChunks::kNone ? nullptr : &chunks[c.parent];
    const bool inFaceArray = parent != nullptr && parent->id == 0x4120;
    switch (c.id) {
      case 0x4000:  // named object
        name(c, 0, path);
        break;
      case 0x4110: finiteFloats(c, 2, 3 * countedArray(c, 0, 12, "points", path), path); break;
      case 0x4111: countedArray(c, 0, 2, "point flags", path); break;
      case 0x4140: countedArray(c, 0, 8, "texels", path); break;
      case 0x4160:
        if (c.dataSize < 48) {
          Vantor::Errors::fatal(
              "[Mesh::load3DS] chunk 0x4160 at offset %zu holds a matrix in "
              "%zu bytes in file %s",
              c.offset, c.dataSize, path);
        }
        finiteFloats(c, 0, 12, path);
        break;
      case 0x4150:  // smoothing groups, one per face
        if (inFaceArray && c.dataSize < 4 * faceCount(*parent)) {
          Vantor::Errors::fatal(
              "[Mesh::load3DS] chunk 0x4150 at offset %zu holds %zu smoothing "
              "groups in %zu bytes in file %s",
              c.offset, faceCount(*parent), c.dataSize, path);
        }
        break;
      case 0x4130:  // material group: a material name and the faces that use it
        if (inFaceArray) {
          const size_t at = name(c, 0, path);
          const size_t count = countedArray(c, at, 2, "material faces", path);
          for (size_t k = 0; k < count; ++k) {
            const size_t face = ThreeDsChunks::u16(c.data + at + 2 + 2 * k);
            if (face >= faceCount(*parent)) {
              Vantor::Errors::fatal(
                  "[Mesh::load3DS] chunk 0x4130 at offset %zu gives face %zu "
                  "of %zu a material in file %s",
                  c.offset, face, faceCount(*parent), path);
            }
          }
        }
        break;
      case 0x4190: {  // box map: six material names
        size_t at = 0;
        for (int k = 0; k < 6; ++k) at = name(c, at, path);
        break;
      }
      case 0xA000:
      case 0xA300:
      case 0x1100:
      case 0xB011:  // names
        name(c, 0, path);
        break;
      case 0xB010:  // node header: name, two flag words, parent id
        if (c.dataSize < name(c, 0, path) + 6) {
          Vantor::Errors::fatal(
              "[Mesh::load3DS] chunk 0xB010 at offset %zu is too short for "
              "its node header in file %s",
              c.offset, path);
        }
        break;
      case 0xB030:  // node id
        if (c.dataSize < 2) {
          Vantor::Errors::fatal(
              "[Mesh::load3DS] chunk 0xB030 at offset %zu is too short for "
              "its node id in file %s",
              c.offset, path);
        }
        break;
      case 0xB020:
      case 0xB021:
      case 0xB022:
      case 0xB023:
      case 0xB024:
      case 0xB025:
      case 0xB026:
      case 0xB027:
      case 0xB028:
      case 0xB029: {
        // Track: flags, two words of nothing, the key count, then keys of at least a
        // frame number and a flags word each.
        const size_t keys = c.dataSize >= 14 ? ThreeDsChunks::u32(c.data + 10) : 0;
        if (c.dataSize < 14 || (c.dataSize - 14) / 6 < keys) {
          Vantor::Errors::fatal(
              "[Mesh::load3DS] chunk 0x%04X at offset %zu holds %zu keys in "
              "%zu bytes in file %s",
              c.id, c.offset, keys, c.dataSize, path);
        }
        break;
      }
      default: break;
    }
  }
  // Face indices and the node tree, once every chunk is known to hold its data.
  for (size_t i = 0; i < chunks.size(); ++i) {
    if (chunks[i].id == 0x4100) checkMesh(chunks, i, path);
  }
  checkNodes(chunks, path);
}
