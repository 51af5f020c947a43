/*
 * Decodes a .mesh stream into the vertex and triangle arrays in one forward pass, once the file
 * length is known. Each count is tested against that length before its buffer is sized. The
 * records are read in bulk and then assembled byte by byte, so the byte order of the host does not
 * matter. A failed step ends in Vantor::Errors::fatal, by which time the output arrays may already
 * be partly filled.
 */
#include "mesh/MeshFormat_mesh.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "vantor/Errors/Errors.h"

namespace {

uint32_t readU32(const unsigned char* b) {
  // Each byte is widened to uint32_t before its shift, because a signed int could not hold a top
  // byte of 0x80 or more moved up by 24. The bytes 0x20, 0, 0, 0 give 32.
  return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

float readF32(const unsigned char* b) {
  const uint32_t bits = readU32(b);
  float f;
  // Copying the bits avoids reading an integer through a float pointer, which the aliasing rules
  // forbid.
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Reads exactly `size` bytes or fails naming the file and the part that is cut.
void readExactly(std::FILE* file, const char* path, void* out, size_t size, const char* what) {
  // A size of 0 skips the read, as data() of an empty vector may be null.
  if (size != 0 && std::fread(out, 1, size, file) != size) {
    Vantor::Errors::fatal("[MeshFormat_mesh::load] - file '%s' ends inside the %s", path, what);
  }
}

}  // namespace

void MeshFormat_mesh::load(std::FILE* file, const char* path,
                           Vantor::Memory::Array<MeshVertex>& vertices,
                           Vantor::Memory::Array<MeshTriangle>& triangles,
                           MeshMaterials& materials) {
  // The file length bounds the counts before anything is allocated.
  long fileSize = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) fileSize = std::ftell(file);
  if (fileSize < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
    Vantor::Errors::fatal("[MeshFormat_mesh::load] - cannot determine the size of file '%s'", path);
  }
  const uint64_t size = static_cast<uint64_t>(fileSize);

  // Vertex record size, then vertex count.
  unsigned char word[4];
  readExactly(file, path, word, 4, "vertex data size");
  if (readU32(word) != sizeof(MeshVertex)) {
    Vantor::Errors::fatal("[MeshFormat_mesh::load] - vertex data size mismatch in file '%s'", path);
  }
  readExactly(file, path, word, 4, "vertex count");
  const uint32_t nv = readU32(word);
  // The 12 bytes are the two words already read plus the triangle count still to come, so two
  // vertices need at least 76 bytes. The sum is made in 64 bits, where 32 * nv cannot wrap, and
  // the INT32_MAX limit keeps the cast for allocate() in range.
  if (nv > INT32_MAX || uint64_t{12} + uint64_t{32} * nv > size) {
    Vantor::Errors::fatal(
        "[MeshFormat_mesh::load] - vertex count %u does not fit in file '%s' (%ld bytes)", nv, path,
        fileSize);
  }

  // Vertex records, field by field.
  std::vector<unsigned char> bytes(size_t{32} * nv);
  readExactly(file, path, bytes.data(), bytes.size(), "vertex data");
  vertices.allocate(static_cast<int32_t>(nv));
  for (uint32_t i = 0; i < nv; ++i) {
    const unsigned char* r = bytes.data() + size_t{32} * i;
    MeshVertex& v = vertices[static_cast<int32_t>(i)];
    for (int a = 0; a < 3; ++a) {
      v.position[a] = readF32(r + 4 * a);
      v.normal[a] = readF32(r + 12 + 4 * a);
    }
    v.uv[0] = readF32(r + 24);
    v.uv[1] = readF32(r + 28);
    // The format always stores uv; a file of zeros has none.
    if (v.uv[0] != 0.0f || v.uv[1] != 0.0f) materials.hasTexCoords = true;
  }

  // Triangle count and triangles.
  readExactly(file, path, word, 4, "triangle count");
  const uint32_t nt = readU32(word);
  // Three vertices and one triangle need 12 + 96 + 6 = 114 bytes. A longer file passes, and its
  // remaining bytes are ignored.
  if (nt > INT32_MAX || uint64_t{12} + uint64_t{32} * nv + uint64_t{6} * nt > size) {
    Vantor::Errors::fatal(
        "[MeshFormat_mesh::load] - triangle count %u does not fit in file '%s' (%ld bytes)", nt,
        path, fileSize);
  }
  if (nt == 0) Vantor::Errors::fatal("[MeshFormat_mesh::load] - no triangle in file '%s'", path);
  bytes.resize(size_t{6} * nt);
  readExactly(file, path, bytes.data(), bytes.size(), "triangle data");
  triangles.allocate(static_cast<int32_t>(nt));
  for (uint32_t i = 0; i < nt; ++i) {
    MeshTriangle& t = triangles[static_cast<int32_t>(i)];
    for (int c = 0; c < 3; ++c) {
      const unsigned char* b = bytes.data() + size_t{6} * i + 2 * c;
      t.v[c] = uint32_t{b[0]} | uint32_t{b[1]} << 8;
      // Later code indexes the vertex array with these values, so each must be below nv. With nv
      // == 0 the first corner already fails.
      if (t.v[c] >= nv) {
        Vantor::Errors::fatal(
            "[MeshFormat_mesh::load] - triangle %u references vertex %u but file '%s' has %u "
            "vertices",
            i, t.v[c], path, nv);
      }
    }
  }
}
