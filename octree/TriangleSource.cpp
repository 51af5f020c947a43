/*
 * Checks that a polygon has three corners before reading them, then narrows positions and normals
 * to float, changing no state that concurrent callers share.
 */
#include "octree/TriangleSource.h"

#include "vantor/Errors/Errors.h"

void PolygonListSource::corners(int32_t t, float p[3][3], float n[3][3]) const {
  const CPolygon& P = m_Polygons[static_cast<size_t>(t)];
  if (P.num() != 3) Vantor::Errors::assertFailed("(*P).num()==3", "PolygonalMesh", 25);
  for (int c = 0; c < 3; ++c) {
    for (int a = 0; a < 3; ++a) {
      p[c][a] = static_cast<float>(P.vertex(c)[a]);
      n[c][a] = static_cast<float>(P.normal(c)[a]);
    }
  }
}
