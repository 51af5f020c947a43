#pragma once
// A single-threaded Embree scene over a list of triangles that gathers every crossing
// of a ray (the reference the kd-tree and the whole build are timed against). Built only
// when Embree is found.

#include <embree3/rtcore.h>

#include <cstdint>
#include <vector>

#include "octree/CPolygon.h"
#include "octree/TriangleSource.h"

class EmbreeScene {
 public:
  // One crossing: its distance and the normal interpolated as the kd-tree does.
  struct Crossing {
    float t, normal[3];
  };

  // A scene of the triangles of `triangles` (copied), on a device held to one thread,
  // built (the BVH) before it returns.
  explicit EmbreeScene(const TriangleSource& triangles);
  explicit EmbreeScene(const std::vector<CPolygon>& polygons)
      : EmbreeScene(PolygonListSource(polygons)) {}
  ~EmbreeScene();
  EmbreeScene(const EmbreeScene&) = delete;
  EmbreeScene& operator=(const EmbreeScene&) = delete;

  // Every crossing of origin + t*dir, t >= 0, in Embree's order; valid until the next
  // call.
  const std::vector<Crossing>& allCrossings(const float origin[3], const float dir[3]);

  // One forward ray along each axis from every origin of the sampling grids of
  // resolution `maxres` (3 (maxres + 1)^2 rays from the cube's minimum faces), as a
  // user of Embree casts them; returns the crossings found.
  double forwardPass(uint32_t maxres);

 private:
  static void collect(const RTCFilterFunctionNArguments* args);

  RTCDevice m_Device = nullptr;
  RTCScene m_Scene = nullptr;
  std::vector<float> m_Normals;
  std::vector<unsigned> m_Indices;
  std::vector<Crossing> m_Crossings;
};
