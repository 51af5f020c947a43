#pragma once
// A polygon of the polygon list: up to ten corners, each a position and a normal.
// The octree build accepts only triangles.

#include <cstdint>

#include "octree/CVertex.h"

class CPolygon {
 public:
  static constexpr int kMaxVertices = 10;

  // Number of corners.
  int num() const { return m_Num; }

  // Appends a corner; more than kMaxVertices corners is a hard assertion.
  void addVertex(const CVertex& position, const CVertex& normal);

  // Corner i, 0 <= i < num() (hard assertion otherwise).
  const CVertex& vertex(int i) const;
  const CVertex& normal(int i) const;

 private:
  CVertex m_Vertices[kMaxVertices];
  CVertex m_Normals[kMaxVertices];
  int32_t m_Num = 0;
};
