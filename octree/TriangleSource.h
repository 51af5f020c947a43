#pragma once
// The triangles a surface is built from, read one at a time by index, so that the
// kd-tree takes them straight from the arrays that hold them.

#include <cstdint>
#include <vector>

#include "octree/CPolygon.h"

class TriangleSource {
 public:
  virtual ~TriangleSource() = default;
  virtual int32_t triangleCount() const = 0;
  // The positions p[c] and normals n[c] of the corners c = 0, 1, 2 of triangle t
  // (0 <= t < triangleCount()), in single precision. Called from several threads at
  // once.
  virtual void corners(int32_t t, float p[3][3], float n[3][3]) const = 0;
};

// A polygon list as triangles: corner c of polygon t with its position and normal
// rounded to single precision. A polygon that is not a triangle is the hard assertion
// "(*P).num()==3" (file "PolygonalMesh", line 25) when it is read. The list is not
// copied and must outlive the source.
class PolygonListSource : public TriangleSource {
 public:
  explicit PolygonListSource(const std::vector<CPolygon>& polygons) : m_Polygons(polygons) {}
  int32_t triangleCount() const override { return static_cast<int32_t>(m_Polygons.size()); }
  void corners(int32_t t, float p[3][3], float n[3][3]) const override;

 private:
  const std::vector<CPolygon>& m_Polygons;
};
