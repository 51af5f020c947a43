#pragma once
// The bounding box of a mesh's positions, in the coordinates the mesh is drawn in
// (the unit cube for normalised models; .mesh models keep their own).
#include "mesh/Mesh.h"

struct MeshBox {
  double lo[3] = {0.0, 0.0, 0.0};
  double hi[3] = {0.0, 0.0, 0.0};

  double centre(int axis) const { return 0.5 * (lo[axis] + hi[axis]); }
};

// The box of every vertex of `mesh`; all zero for a mesh without vertices.
MeshBox meshBox(const Mesh& mesh);
