/*
 * Turns Embree's closest-hit query into an all-hits query by recording and then rejecting each
 * candidate in a filter callback. The constructor copies the triangles and registers the callback;
 * allCrossings clears the shared result list, traces one ray and returns the list that collect
 * filled. Since that list belongs to the scene, two rays must not be traced on one object at once.
 */
#include "EmbreeScene.h"

#include <cmath>

#include "octree/IntersectionCube.h"

EmbreeScene::EmbreeScene(const TriangleSource& triangles) {
  const size_t n = size_t(triangles.triangleCount());
  m_Device = rtcNewDevice("threads=1");
  m_Scene = rtcNewScene(m_Device);
  RTCGeometry geom = rtcNewGeometry(m_Device, RTC_GEOMETRY_TYPE_TRIANGLE);
  auto* vb = static_cast<float*>(rtcSetNewGeometryBuffer(
      geom, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 3 * n));
  auto* ib = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
      geom, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), n));
  m_Indices.resize(3 * n);
  m_Normals.resize(9 * n);
  for (size_t t = 0; t < n; ++t) {
    float p[3][3], normal[3][3];
    triangles.corners(int32_t(t), p, normal);
    for (int c = 0; c < 3; ++c) {
      const size_t v = 3 * t + size_t(c);
      // Corners are not shared between triangles, so the indices simply count up: triangle 2 uses
      // vertices 6, 7 and 8.
      ib[v] = static_cast<unsigned>(v);
      m_Indices[v] = static_cast<unsigned>(v);
      for (int a = 0; a < 3; ++a) {
        vb[3 * v + size_t(a)] = p[c][a];
        m_Normals[3 * v + size_t(a)] = normal[c][a];
      }
    }
  }
  // The callback finds its scene through this pointer, so the object must stay at its address.
  rtcSetGeometryUserData(geom, this);
  rtcSetGeometryIntersectFilterFunction(geom, collect);
  rtcCommitGeometry(geom);
  rtcAttachGeometry(m_Scene, geom);
  // The scene holds its own reference once the geometry is attached, so this drops only the local
  // one.
  rtcReleaseGeometry(geom);
  rtcCommitScene(m_Scene);
  m_Crossings.reserve(65535);
}

EmbreeScene::~EmbreeScene() {
  rtcReleaseScene(m_Scene);
  rtcReleaseDevice(m_Device);
}

// Gathers each candidate and rejects it, so that the traversal goes on.
void EmbreeScene::collect(const RTCFilterFunctionNArguments* args) {
  auto* s = static_cast<EmbreeScene*>(args->geometryUserPtr);
  for (unsigned i = 0; i < args->N; ++i) {
    if (args->valid[i] == 0) continue;
    const unsigned prim = RTCHitN_primID(args->hit, args->N, i);
    const float u = RTCHitN_u(args->hit, args->N, i), v = RTCHitN_v(args->hit, args->N, i);
    const unsigned* tri = &s->m_Indices[3 * prim];
    Crossing x;
    // During the filter call, tfar holds the candidate's distance, not the ray's original limit.
    x.t = RTCRayN_tfar(args->ray, args->N, i);
    float len = 0;
    for (int a = 0; a < 3; ++a) {
      const std::vector<float>& n = s->m_Normals;
      // Corner weights are 1 - u - v, u and v; the blend of unit normals is generally shorter than
      // one, hence the rescaling below.
      x.normal[a] = (1 - u - v) * n[3 * tri[0] + a] + u * n[3 * tri[1] + a] + v * n[3 * tri[2] + a];
      len += x.normal[a] * x.normal[a];
    }
    const float inv = 1.0f / std::sqrt(len);
    for (float& n : x.normal) n *= inv;
    s->m_Crossings.push_back(x);
    // Zero rejects the hit, so tfar is not shortened and farther triangles are still visited.
    args->valid[i] = 0;
  }
}

const std::vector<EmbreeScene::Crossing>& EmbreeScene::allCrossings(const float o[3],
                                                                    const float d[3]) {
  RTCIntersectContext context;
  rtcInitIntersectContext(&context);
  RTCRayHit rh;
  rh.ray.org_x = o[0];
  rh.ray.org_y = o[1];
  rh.ray.org_z = o[2];
  rh.ray.dir_x = d[0];
  rh.ray.dir_y = d[1];
  rh.ray.dir_z = d[2];
  rh.ray.tnear = 0;
  rh.ray.tfar = INFINITY;
  rh.ray.mask = ~0u;
  rh.ray.flags = 0;
  rh.ray.time = 0;
  rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
  // Clearing keeps the capacity, so later rays rarely allocate.
  m_Crossings.clear();
  rtcIntersect1(m_Scene, &context, &rh);
  return m_Crossings;
}

double EmbreeScene::forwardPass(uint32_t maxres) {
  double crossings = 0;
  for (int a = 0; a < 3; ++a) {
    float o[3] = {0, 0, 0}, d[3] = {0, 0, 0};
    d[a] = 1;
    for (uint32_t j = 0; j <= maxres; ++j) {
      for (uint32_t k = 0; k <= maxres; ++k) {
        // Both ends are included: with maxres 4, k gives 0, 0.25, 0.5, 0.75 and 1.
        o[IntersectionCube::kAxis(a)] = float(double(k) / maxres);
        o[IntersectionCube::jAxis(a)] = float(double(j) / maxres);
        crossings += double(allCrossings(o, d).size());
      }
    }
  }
  return crossings;
}
