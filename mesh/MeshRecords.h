#pragma once
// The vertex and triangle records of the mesh, as laid out in the .mesh file.

#include <cstdint>
#include <string>
#include <vector>

// 32 bytes: position, normal, texture coordinate.
struct MeshVertex {
  float position[3];
  float normal[3];
  float uv[2];
};
static_assert(sizeof(MeshVertex) == 32, "the vertex record is 32 bytes");

// Vertex indices in corner order.
struct MeshTriangle {
  uint32_t v[3];
};

// What a file gives beyond the records: whether it has texture coordinates (the uv of
// the vertex records), and its materials, by name, with the material of each triangle
// (none: one surface).
struct MeshMaterials {
  bool hasTexCoords = false;
  std::vector<std::string> names;
  std::vector<uint32_t> ofTriangle;  // empty, or an index into names per triangle

  // The most materials and the longest name a file may give.
  static constexpr uint32_t kMaxMaterials = 4096;
  static constexpr uint32_t kMaxName = 256;
};
