/*
 * Turns a mesh into flat arrays for drawing, along one of two paths. The smooth path copies the
 * shared vertices and the index list. The flat path gives each triangle three vertices of its own,
 * because a buffer vertex holds one normal and adjoining faces usually need different ones. Both
 * append through addVertex, which keeps the three float arrays in step.
 */
#include "mesh/MeshStreams.h"

#include <cmath>

#include "mesh/Mesh.h"
#include "vantor/System/Progress.h"

namespace {

void addVertex(MeshStreams& s, const float position[3], const float normal[3]) {
  for (int a = 0; a < 3; ++a) {
    s.positions.push_back(position[a]);
    s.normals.push_back(normal[a]);
    s.texCoords.push_back(position[a]);
  }
}

}  // namespace

MeshStreams meshStreams(const Mesh& mesh, bool smoothNormals) {
  MeshStreams s;
  const int32_t nt = mesh.triangleCount();
  const size_t vertices = smoothNormals ? static_cast<size_t>(mesh.vertexCount()) : size_t{3} * nt;
  s.positions.reserve(3 * vertices);
  s.normals.reserve(3 * vertices);
  s.texCoords.reserve(3 * vertices);
  s.indices.reserve(size_t{3} * nt);
  if (smoothNormals) {
    for (int32_t i = 0; i < mesh.vertexCount(); ++i) {
      addVertex(s, mesh.vertex(i).position, mesh.vertex(i).normal);
    }
    for (int32_t t = 0; t < nt; ++t) {
      for (int c = 0; c < 3; ++c) s.indices.push_back(mesh.triangle(t).v[c]);
    }
    return s;
  }
  for (int32_t t = 0; t < nt; ++t) {
    // A window that follows the loading hears of every 65536 triangles.
    if (t % 65536 == 0) Vantor::System::Progress::tick();
    const float* p[3];
    for (int c = 0; c < 3; ++c)
      p[c] = mesh.vertex(static_cast<int32_t>(mesh.triangle(t).v[c])).position;
    float e1[3], e2[3];
    for (int a = 0; a < 3; ++a) {
      e1[a] = p[1][a] - p[0][a];
      e2[a] = p[2][a] - p[0][a];
    }
    // Corners (0, 0, 0), (1, 0, 0), (0, 1, 0) give n = (0, 0, 1); swapping two corners flips the
    // sign.
    float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                  e1[0] * e2[1] - e1[1] * e2[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A triangle without area has length 0, and dividing by it would put NaN in the stream.
    if (len > 0.0f) {
      for (float& c : n) c /= len;
    }
    for (int c = 0; c < 3; ++c) addVertex(s, p[c], n);
    for (int c = 0; c < 3; ++c) s.indices.push_back(static_cast<uint32_t>(3 * t + c));
  }
  return s;
}
