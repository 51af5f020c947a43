/*
 * Finds the smallest and largest coordinate per axis, starting from the first vertex so that a box
 * away from the origin does not take in zero.
 */
#include "mesh/MeshBox.h"

#include <algorithm>

MeshBox meshBox(const Mesh& mesh) {
  MeshBox box;
  if (mesh.vertexCount() == 0) return box;
  for (int a = 0; a < 3; ++a) box.lo[a] = box.hi[a] = mesh.vertex(0).position[a];
  for (int32_t i = 1; i < mesh.vertexCount(); ++i) {
    const float* p = mesh.vertex(i).position;
    for (int a = 0; a < 3; ++a) {
      box.lo[a] = std::min(box.lo[a], double(p[a]));
      box.hi[a] = std::max(box.hi[a], double(p[a]));
    }
  }
  return box;
}
