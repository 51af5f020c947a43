/*
 * Stores polygon corners in two parallel arrays, position and normal under one index.
 */
#include "octree/CPolygon.h"

#include "vantor/Errors/Errors.h"

void CPolygon::addVertex(const CVertex& position, const CVertex& normal) {
  // Checked before the writes, since an eleventh corner would land past both arrays.
  VANTOR_ASSERT(m_Num < kMaxVertices);
  m_Vertices[m_Num] = position;
  m_Normals[m_Num] = normal;
  ++m_Num;
}

const CVertex& CPolygon::vertex(int i) const {
  VANTOR_ASSERT(i >= 0 && i < m_Num);
  return m_Vertices[i];
}

const CVertex& CPolygon::normal(int i) const {
  VANTOR_ASSERT(i >= 0 && i < m_Num);
  return m_Normals[i];
}
