#pragma once
// The triangles of a mesh as the octree build takes them, read straight from the
// mesh's arrays: what polygonList() would hold, without the list.

#include "mesh/Mesh.h"
#include "octree/TriangleSource.h"

class MeshTriangles : public TriangleSource {
 public:
  // `mesh` is not copied and must outlive the source. With smoothNormals each corner
  // carries its vertex normal, otherwise the face normal of Mesh::polygonList().
  MeshTriangles(const Mesh& mesh, bool smoothNormals) : m_Mesh(mesh), m_Smooth(smoothNormals) {}
  int32_t triangleCount() const override { return m_Mesh.triangleCount(); }
  // The corners of polygonList()[t] in single precision.
  void corners(int32_t t, float p[3][3], float n[3][3]) const override;

 private:
  const Mesh& m_Mesh;
  bool m_Smooth;
};
