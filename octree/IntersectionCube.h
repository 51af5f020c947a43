#pragma once
// Samples the surface in the unit cube with three grids of axis-parallel rays, one
// grid per axis, (maxres + 1)^2 rays spaced 1/maxres apart, and answers the octree
// build's questions about a box from the crossings that lie inside it.
//
// Grid a holds the rays parallel to axis a; ray (k, j) starts on the face of the
// cube where axis a is 0, with k/maxres on the k axis and j/maxres on the j axis:
//   a = 0: k along y, j along z;  a = 1: k along x, j along z;  a = 2: k along x, j along y.
// A ray keeps the crossings inside the closed cube, t from 0 to 1; surface up to 2^-16
// outside a face (the rounding of a model fitted into the cube) counts as lying on it,
// so the minimum faces are sampled like the maximum ones.

#include <cstdint>
#include <memory>
#include <vector>

#include "octree/CBox.h"
#include "octree/Coverage.h"
#include "octree/SampleRay.h"
#include "vantor/Memory/Array.h"

class KdTree;

class IntersectionCube {
 public:
  // The surface that the rays are cast against.
  class Intersectable {
   public:
    // Appends to ray.hits every crossing of the surface with the ray beyond its
    // origin, in any order.
    virtual void intersect(SampleRay& ray) = 0;
    // Query state for one more thread: a surface whose intersect() gives what this
    // one's gives and may run at the same time as this one's and other copies'. It
    // must not outlive this surface. Null (the default) when the surface answers on
    // one thread only.
    virtual std::unique_ptr<Intersectable> concurrentQuery() { return nullptr; }
    // The triangles whose crossings with the grids are found by rasterising them onto
    // the grids (LatticeGrid) instead of by casting the rays through intersect():
    // the same crossings. Null (the default): the rays are cast.
    virtual const KdTree* latticeTriangles() const { return nullptr; }
    virtual ~Intersectable() = default;
  };

  // Surface up to this far outside a face of the cube is sampled as if it lay on the
  // face: more than the rounding of a model normalised into the cube (a few
  // single-precision steps of 1), far less than a ray spacing. A power of two, so that
  // it is exact in single precision too. Each ray looks back this far from inside the
  // cube before it casts forward from its origin.
  static constexpr double kFaceMargin = 1.0 / 65536.0;

  // The largest resolution: the 3 (maxres + 1)^2 rays stay countable in 32 bits.
  static constexpr uint32_t kMaxResolution = 16384;

  // Grids stay empty until computeIntersections(). `mesh` is not owned and must
  // outlive the cube. A maxres outside 1 to kMaxResolution throws
  // Vantor::Errors::Fatal naming the limit.
  IntersectionCube(Intersectable* mesh, uint32_t maxres);

  // Casts all 3 (maxres + 1)^2 rays (or, for a surface with latticeTriangles(),
  // rasterises its triangles onto the grids); each ray keeps its hits inside the cube
  // sorted by t (hits at the same t by their normals' x, y, z), without those closer
  // than 1e-6 to the last kept one, in a list of exactly that size. Prints its progress on standard
  // error and its timer on standard output. The rays are shared out over `threads` threads (0: one
  // per core), each with its own query state from the surface's concurrentQuery(); a surface
  // without one, or threads 1, casts them all on the calling thread. The hits are the same whatever
  // the thread count. What the surface throws is thrown here: on several threads the
  // exception of the first failing ray in sampling order. Call once: a second call
  // fails in the grid allocation (Vantor::Errors::Fatal).
  void computeIntersections(unsigned threads = 0);

  // Clears `out`, then appends every crossing inside `box` (CBox::contains): axis 0
  // first, rays in (j, k) order, each ray's hits by t. When maxPerRay is not null it
  // receives per axis the largest number of crossings appended from one ray.
  void collectSamples(const CBox& box, std::vector<RayHit>& out, int maxPerRay[3] = nullptr) const;
  // The same crossings counted by direction instead of kept (maxPerRay as above).
  void countSamples(const CBox& box, DirectionCounts& counts, int maxPerRay[3] = nullptr) const;

  // Whether a ray of an axis whose face bits (X: 1|2, Y: 4|8, Z: 16|32) meet `fid`
  // has more than two crossings inside `box`.
  bool hasFoldover(const CBox& box, uint8_t fid) const;

  // The next crossing from p along the axis direction d (d not zero): the first hit
  // beyond p for a positive direction, the last hit before p for a negative one,
  // compared in single precision, on the ray of that axis's grid at p's cell corner.
  // Writes point and normal and returns true when there is one; false otherwise.
  bool nextHit(const CVertex& p, const CVertex& d, CVertex& point, CVertex& normal) const;

  // The hits of one ray, sorted by t: a view of the cube's packed hits, valid while
  // the cube lives.
  struct RayHits {
    const RayHit* first = nullptr;
    const RayHit* last = nullptr;
    const RayHit* begin() const { return first; }
    const RayHit* end() const { return last; }
    size_t size() const { return static_cast<size_t>(last - first); }
    bool empty() const { return first == last; }
    const RayHit& operator[](size_t i) const { return first[i]; }
  };

  // The hits of ray (k, j) of grid `axis`. Before computeIntersections(), or for k or
  // j outside 0 to maxres, Vantor::Errors::Fatal ("Memory::Array - access violation",
  // "... access out of bounds").
  RayHits hits(int axis, int32_t k, int32_t j) const;
  // The origin of ray (k, j) of grid `axis`: 0 on `axis`, k/maxres on the k axis and
  // the single-precision j over maxres on the j axis.
  CVertex rayOrigin(int axis, int32_t k, int32_t j) const;
  // The direction of the rays of grid `axis`: the unit vector along it.
  static CVertex rayDir(int axis);
  // Bytes the packed hits hold (their capacity), 0 before computeIntersections().
  size_t hitBytes() const;
  uint32_t resolution() const { return maxres; }

  // The axes along which k and j of a ray of grid `axis` run.
  static int kAxis(int axis) { return axis == 0 ? 1 : 0; }
  static int jAxis(int axis) { return axis == 2 ? 1 : 2; }

 private:
  struct RayRange {
    int32_t kLo, kHi, jLo, jHi;
  };
  RayRange rayRange(const CBox& box, int axis) const;
  // Calls f(hit) for every crossing inside `box` in collectSamples order, with maxPerRay
  // as there.
  template <class F>
  void forEachSample(const CBox& box, int maxPerRay[3], F&& f) const;
  // Appends the hits of the ray from `origin` along `dir` to `out`, sorted; `query`
  // and `kept` are scratch space.
  static void castRay(Intersectable& surface, const CVertex& origin, const CVertex& dir,
                      SampleRay& query, std::vector<RayHit>& kept, std::vector<RayHit>& out);
  // The grids' rows from the rays cast through the surface, rows over the threads.
  void castGrids(unsigned threads);
  // The grids' rows from the crossings of `triangles` rasterised onto them.
  void rasteriseGrids(const KdTree& triangles, unsigned threads);
  // Casts the rays of row j of grid a through `surface` into the row's hits and
  // offsets.
  void castRow(Intersectable& surface, int a, int32_t j, SampleRay& query,
               std::vector<RayHit>& kept);
  // Index of row (a, j), the rays of grid a with that j.
  int32_t rowIndex(int a, int32_t j) const { return a * static_cast<int32_t>(maxres + 1) + j; }
  // Calls f(hit) for each of the hits `ray` of ray (k, j) of grid a inside `box`
  // (CBox::contains), by t; `aligned` is box.axisAligned().
  template <class F>
  void forEachHitInside(const CBox& box, bool aligned, int a, int32_t k, int32_t j,
                        const RayHits& ray, F&& f) const;
  // The packed hits and the offsets of row (a, j), unchecked.
  struct RowView {
    const RayHit* data;
    const uint32_t* offsets;
    RayHits ray(int32_t k) const { return RayHits{data + offsets[k], data + offsets[k + 1]}; }
  };
  RowView row(int axis, int32_t j) const;
  // Throws the checked array's fatal errors for a bad ray or an unsampled cube.
  void checkRay(int axis, int32_t k, int32_t j) const;

  // The grids as flat arrays: row r holds the hits of its rays k = 0 to maxres one after
  // the other, and the maxres + 2 offsets of row r from r (maxres + 2) on say where the
  // hits of each ray start in it (the last one: the row's end).
  std::vector<std::vector<RayHit>> m_RowHits;
  Vantor::Memory::Array<uint32_t> m_Offsets;
  Intersectable* m_Mesh;
  uint32_t maxres;
};
