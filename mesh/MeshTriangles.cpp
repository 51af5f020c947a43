#include "mesh/MeshTriangles.h"

void MeshTriangles::corners(int32_t t, float p[3][3], float n[3][3]) const {
  const MeshTriangle& tri = m_Mesh.triangle(t);
  const MeshVertex* v[3];
  for (int c = 0; c < 3; ++c) v[c] = &m_Mesh.vertex(static_cast<int32_t>(tri.v[c]));
  for (int c = 0; c < 3; ++c) {
    for (int a = 0; a < 3; ++a) {
      p[c][a] = v[c]->position[a];
      n[c][a] = v[c]->normal[a];
    }
  }
  if (m_Smooth) return;
  // The face normal in double precision, made unit as the polygon list makes it.
  const CVertex face =
      faceNormal(CVertex(p[0][0], p[0][1], p[0][2]), CVertex(p[1][0], p[1][1], p[1][2]),
                 CVertex(p[2][0], p[2][1], p[2][2]));
  for (int c = 0; c < 3; ++c) {
    for (int a = 0; a < 3; ++a) n[c][a] = static_cast<float>(face[a]);
  }
}
