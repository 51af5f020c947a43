/*
 * Turns the result of a mesh read into one byte string and back. The reader process calls
 * encodeMesh or encodeError and writes the string out; decode takes the received bytes and treats
 * each count, length and index in them as unproven. It works front to back, because the position
 * of each part follows from the counts before it, and hands arrays and materials to the caller
 * only after the last check has passed. Encoder, decoder and meshAnswerBytes share one layout and
 * must change together.
 */
#include "mesh/ReaderProtocol.h"

#include <cstring>
#include <utility>

namespace ReaderProtocol {

namespace {

// Four characters without a terminator, so uses pass the length explicitly.
constexpr char kMagic[4] = {'Q', 'M', 'R', '2'};
constexpr size_t kHeader = sizeof kMagic + 1;
constexpr size_t kCounts = 2 * sizeof(uint32_t);

Decoded bad(const std::string& why) { return {Decoded::Kind::Bad, why}; }

void putU32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

// Reads a u32 at `at` when 4 bytes remain before `end`.
bool takeU32(const char*& at, const char* end, uint32_t& v) {
  // On failure neither `at` nor `v` changes. The copy goes through memcpy because numbers follow a
  // 5-byte header and names of any length, so they may be unaligned.
  if (end - at < 4) return false;
  std::memcpy(&v, at, 4);
  at += 4;
  return true;
}

}  // namespace

std::string encodeMesh(const Vantor::Memory::Array<MeshVertex>& vertices,
                       const Vantor::Memory::Array<MeshTriangle>& triangles,
                       const MeshMaterials& materials) {
  // The record lengths below use these same counts, so the bytes written agree with the counts the
  // decoder reads.
  const uint32_t counts[2] = {static_cast<uint32_t>(vertices.size()),
                              static_cast<uint32_t>(triangles.size())};
  std::string out(kMagic, sizeof kMagic);
  out += 'M';
  out.append(reinterpret_cast<const char*>(counts), sizeof counts);
  out.append(reinterpret_cast<const char*>(vertices.raw()), sizeof(MeshVertex) * counts[0]);
  out.append(reinterpret_cast<const char*>(triangles.raw()), sizeof(MeshTriangle) * counts[1]);
  putU32(out, materials.hasTexCoords ? 1u : 0u);
  putU32(out, uint32_t(materials.names.size()));
  for (const std::string& name : materials.names) {
    putU32(out, uint32_t(name.size()));
    out += name;
  }
  // Without names no indices are written; decode likewise reads them only when the material count
  // is above zero.
  if (!materials.names.empty())
    for (uint32_t m : materials.ofTriangle) putU32(out, m);
  return out;
}

std::string encodeError(const std::string& message) {
  std::string out(kMagic, sizeof kMagic);
  out += 'E';
  return out + message;
}

const char* formatName(MeshFileFormat format) {
  switch (format) {
    case MeshFileFormat::ThreeDs: return "3ds";
    case MeshFileFormat::Mesh: return "mesh";
    case MeshFileFormat::Assimp: break;
  }
  // Placed after the switch so that every path returns a word. ReaderMain finds the format by
  // comparing these words, so they must stay distinct.
  return "assimp";
}

uint64_t meshAnswerBytes(uint64_t vertices, uint64_t triangles) {
  // An upper bound: 8 bytes for flags and material count, each name at full length with its u32
  // length, and one u32 index per triangle.
  const uint64_t materials =
      8 + uint64_t(MeshMaterials::kMaxMaterials) * (4 + MeshMaterials::kMaxName) + 4 * triangles;
  return kHeader + kCounts + sizeof(MeshVertex) * vertices + sizeof(MeshTriangle) * triangles +
         materials;
}

Decoded decode(const std::string& answer, const Capacity& capacity,
               Vantor::Memory::Array<MeshVertex>& vertices,
               Vantor::Memory::Array<MeshTriangle>& triangles, MeshMaterials& materials) {
  // Magic and kind.
  if (answer.empty()) return bad("the reader gave no answer");
  // The size test comes first, so the magic and the kind byte after it can be read.
  if (answer.size() < kHeader || std::memcmp(answer.data(), kMagic, sizeof kMagic) != 0) {
    return bad("the reader's answer is not in its format");
  }
  const char kind = answer[sizeof kMagic];
  if (kind == 'E') return {Decoded::Kind::Error, answer.substr(kHeader)};
  if (kind != 'M') return bad("the reader's answer is not in its format");

  // Counts, against the file's capacity and the bytes received.
  if (answer.size() < kHeader + kCounts) return bad("the reader's answer ends inside its counts");
  uint32_t counts[2];
  std::memcpy(counts, answer.data() + kHeader, sizeof counts);
  if (counts[0] > capacity.vertices) {
    return bad("the reader answered " + std::to_string(counts[0]) + " points, more than the " +
               std::to_string(capacity.vertices) + " its file can hold");
  }
  if (counts[1] > capacity.triangles) {
    return bad("the reader answered " + std::to_string(counts[1]) + " triangles, more than the " +
               std::to_string(capacity.triangles) + " its file can hold");
  }
  // The capacity is 64-bit and may exceed what the int32_t casts before allocate can hold.
  if (counts[0] > INT32_MAX || counts[1] > INT32_MAX)
    return bad("the reader's counts are out of range");
  if (counts[1] == 0) return bad("the reader answered no triangle");
  // Computed in 64 bits so large counts cannot wrap. With 3 vertices and 1 triangle this is 5 + 8
  // + 96 + 12 = 121, so the answer needs at least 129 bytes.
  const uint64_t records = kHeader + kCounts + sizeof(MeshVertex) * uint64_t(counts[0]) +
                           sizeof(MeshTriangle) * uint64_t(counts[1]);
  if (answer.size() < records + 8) {
    return bad("the reader's answer has " + std::to_string(answer.size()) +
               " bytes where its counts need " + std::to_string(records + 8) + " or more");
  }

  // The materials after the records, each part within the answer and its bounds.
  MeshMaterials read;
  const char* end = answer.data() + answer.size();
  const char* m = answer.data() + records;
  uint32_t flags = 0, count = 0;
  // Both reads succeed, since the 8 bytes were checked above.
  takeU32(m, end, flags);
  takeU32(m, end, count);
  read.hasTexCoords = (flags & 1u) != 0;
  if (count > MeshMaterials::kMaxMaterials) {
    return bad("the reader answered " + std::to_string(count) + " materials, more than " +
               std::to_string(MeshMaterials::kMaxMaterials));
  }
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0;
    if (!takeU32(m, end, length) || length > MeshMaterials::kMaxName || end - m < length) {
      return bad("the reader's material " + std::to_string(i) + " is cut or too long");
    }
    read.names.emplace_back(m, length);
    m += length;
  }
  if (count > 0) {
    read.ofTriangle.resize(counts[1]);
    for (uint32_t t = 0; t < counts[1]; ++t) {
      if (!takeU32(m, end, read.ofTriangle[t])) {
        return bad("the reader's material indices end at triangle " + std::to_string(t));
      }
      if (read.ofTriangle[t] >= count) {
        return bad("the reader's triangle " + std::to_string(t) + " has material " +
                   std::to_string(read.ofTriangle[t]) + " of " + std::to_string(count));
      }
    }
  }
  // Every part has moved `m` forward, so anything left over means the counts and the length
  // disagree.
  if (m != end) {
    return bad("the reader's answer has " + std::to_string(end - m) + " bytes after its materials");
  }

  // Indices below the vertex count, checked before anything is kept.
  const char* at = answer.data() + kHeader + kCounts;
  const char* triangleBytes = at + sizeof(MeshVertex) * counts[0];
  for (uint32_t t = 0; t < counts[1]; ++t) {
    uint32_t v[3];
    std::memcpy(v, triangleBytes + sizeof(MeshTriangle) * t, sizeof v);
    // With zero vertices any index fails here, so an answer without points is rejected too.
    for (uint32_t index : v) {
      if (index >= counts[0]) {
        return bad("the reader's triangle " + std::to_string(t) + " references point " +
                   std::to_string(index) + " of " + std::to_string(counts[0]));
      }
    }
  }
  // From here no check can fail; earlier returns leave the caller's arrays and materials
  // untouched.
  vertices.allocate(static_cast<int32_t>(counts[0]));
  triangles.allocate(static_cast<int32_t>(counts[1]));
  std::memcpy(vertices.raw(), at, sizeof(MeshVertex) * counts[0]);
  std::memcpy(triangles.raw(), triangleBytes, sizeof(MeshTriangle) * counts[1]);
  materials = std::move(read);
  return {Decoded::Kind::Mesh, {}};
}

}  // namespace ReaderProtocol
