#pragma once
// The vertex and index streams that the GPU copy of a mesh is filled from: three
// floats of position, normal and texture coordinate per buffer vertex (the texture
// coordinate is the position) and 32-bit indices drawn as GL_TRIANGLES.

#include <cstdint>
#include <vector>

class Mesh;

struct MeshStreams {
  std::vector<float> positions;  // 3 floats per vertex
  std::vector<float> normals;    // 3 floats per vertex
  std::vector<float> texCoords;  // 3 floats per vertex, equal to the position
  std::vector<uint32_t> indices;

  int32_t vertexCount() const { return static_cast<int32_t>(positions.size() / 3); }
};

// Smooth shading: the mesh vertices in order with their normals, and the triangles'
// indices as they are. Flat shading: per triangle t its three corners with the unit
// face normal of (p1 - p0) x (p2 - p0) (the vector as it is when it has no length),
// and the indices 3t, 3t + 1, 3t + 2.
MeshStreams meshStreams(const Mesh& mesh, bool smoothNormals);
