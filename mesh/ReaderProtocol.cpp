#include "mesh/ReaderProtocol.h"

#include <cstring>

namespace ReaderProtocol {

namespace {

constexpr char kMagic[4] = {'Q', 'M', 'R', '1'};
constexpr size_t kHeader = sizeof kMagic + 1;
constexpr size_t kCounts = 2 * sizeof(uint32_t);

Decoded bad(const std::string& why) { return {Decoded::Kind::Bad, why}; }

}  // namespace

std::string encodeMesh(const Vantor::Memory::Array<MeshVertex>& vertices,
                       const Vantor::Memory::Array<MeshTriangle>& triangles) {
  const uint32_t counts[2] = {static_cast<uint32_t>(vertices.size()),
                              static_cast<uint32_t>(triangles.size())};
  std::string out(kMagic, sizeof kMagic);
  out += 'M';
  out.append(reinterpret_cast<const char*>(counts), sizeof counts);
  out.append(reinterpret_cast<const char*>(vertices.raw()), sizeof(MeshVertex) * counts[0]);
  out.append(reinterpret_cast<const char*>(triangles.raw()), sizeof(MeshTriangle) * counts[1]);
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
  return "assimp";
}

uint64_t meshAnswerBytes(uint64_t vertices, uint64_t triangles) {
  return kHeader + kCounts + sizeof(MeshVertex) * vertices + sizeof(MeshTriangle) * triangles;
}

Decoded decode(const std::string& answer, const Capacity& capacity,
               Vantor::Memory::Array<MeshVertex>& vertices,
               Vantor::Memory::Array<MeshTriangle>& triangles) {
  // Magic and kind.
  if (answer.empty()) return bad("the reader gave no answer");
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
  if (counts[0] > INT32_MAX || counts[1] > INT32_MAX)
    return bad("the reader's counts are out of range");
  if (counts[1] == 0) return bad("the reader answered no triangle");
  const uint64_t expected = meshAnswerBytes(counts[0], counts[1]);
  if (answer.size() != expected) {
    return bad("the reader's answer has " + std::to_string(answer.size()) +
               " bytes where its counts need " + std::to_string(expected));
  }

  // Indices below the vertex count, checked before anything is kept.
  const char* at = answer.data() + kHeader + kCounts;
  const char* triangleBytes = at + sizeof(MeshVertex) * counts[0];
  for (uint32_t t = 0; t < counts[1]; ++t) {
    uint32_t v[3];
    std::memcpy(v, triangleBytes + sizeof(MeshTriangle) * t, sizeof v);
    for (uint32_t index : v) {
      if (index >= counts[0]) {
        return bad("the reader's triangle " + std::to_string(t) + " references point " +
                   std::to_string(index) + " of " + std::to_string(counts[0]));
      }
    }
  }
  vertices.allocate(static_cast<int32_t>(counts[0]));
  triangles.allocate(static_cast<int32_t>(counts[1]));
  std::memcpy(vertices.raw(), at, sizeof(MeshVertex) * counts[0]);
  std::memcpy(triangles.raw(), triangleBytes, sizeof(MeshTriangle) * counts[1]);
  return {Decoded::Kind::Mesh, {}};
}

}  // namespace ReaderProtocol
