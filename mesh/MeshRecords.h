#pragma once
// The vertex and triangle records of the mesh, as laid out in the .mesh file.

#include <cstdint>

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
