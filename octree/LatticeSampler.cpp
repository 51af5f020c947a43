#include "octree/LatticeSampler.h"

#include <algorithm>
#include <cmath>

#include "octree/IntersectionCube.h"
#include "octree/KdTree.h"
#include "octree/PolygonalMesh.h"
#include "vantor/System/Parallel.h"

namespace {

constexpr double kMargin = IntersectionCube::kFaceMargin;
constexpr size_t kBlock = 1024;

// The lattice indices i of an axis of `maxres` steps whose ray coordinate coord(i) (as
// the casting passes it to the tree, in single precision) lies in [lo, hi]: the rays
// that pass through the triangle's box. first > last when there are none.
template <class Coord>
void latticeRange(float lo, float hi, uint32_t maxres, Coord coord, int32_t& first, int32_t& last) {
  const double res = static_cast<double>(maxres);
  const int32_t top = static_cast<int32_t>(maxres);
  first = std::clamp<int32_t>(static_cast<int32_t>(std::floor(double(lo) * res)) - 1, 0, top);
  last = std::clamp<int32_t>(static_cast<int32_t>(std::ceil(double(hi) * res)) + 1, 0, top);
  while (first <= last && coord(first) < lo) ++first;
  while (last >= first && coord(last) > hi) --last;
}

// A triangle's projection onto the plane of a grid's k and j axes, for a quick look at
// whether a ray's lattice point lies clearly outside it: more than 2^-17 (far above the
// single-precision test's rounding, far below a lattice step) beyond one of its edges.
// Projections of almost no area (edge-on to the rays) are never clearly outside: the
// crossing test decides.
class Projection {
 public:
  Projection(const KdTriangle& tri, int ka, int ja) {
    const float* p[3] = {tri.p0, tri.p1, tri.p2};
    for (int c = 0; c < 3; ++c) {
      m_U[c] = p[c][ka];
      m_V[c] = p[c][ja];
    }
    const double area =
        (m_U[1] - m_U[0]) * (m_V[2] - m_V[0]) - (m_V[1] - m_V[0]) * (m_U[2] - m_U[0]);
    m_Check = std::fabs(area) > 1e-12;
    const double sign = area > 0.0 ? 1.0 : -1.0;
    for (int e = 0; e < 3; ++e) {
      const int n = (e + 1) % 3;
      const double du = m_U[n] - m_U[e], dv = m_V[n] - m_V[e];
      const double length = std::sqrt(du * du + dv * dv);
      // A u + B v + C: the edge's length times how far (u, v) lies inside the edge's
      // line, plus the margin.
      m_A[e] = -dv * sign;
      m_B[e] = du * sign;
      m_C[e] = -(m_A[e] * m_U[e] + m_B[e] * m_V[e]) + kOutside * length;
    }
  }
  bool clearlyOutside(double u, double v) const {
    if (!m_Check) return false;
    for (int e = 0; e < 3; ++e)
      if (m_A[e] * u + m_B[e] * v + m_C[e] < 0.0) return true;
    return false;
  }

 private:
  static constexpr double kOutside = 1.0 / 131072.0;
  double m_U[3], m_V[3], m_A[3], m_B[3], m_C[3];
  bool m_Check = false;
};

// The crossing of the ray from `o` along `d` (as the casting passes them to the tree,
// in single precision) with `tri`, as the casting converts it; false when it misses.
bool crossing(const KdTriangle& tri, const KdTestTriangle& test, const float o[3], const float d[3],
              RayHit& out) {
  KdHit hit;
  if (!KdTree::crossTriangle(test, o, d, hit)) return false;
  out = rayHitOf(KdTree::crossingOf(tri, hit, o, d), o, d);
  return true;
}

}  // namespace

void latticeCrossings(const KdTree& tree, const IntersectionCube& cube, int axis, unsigned threads,
                      std::vector<std::vector<LatticeHit>>& found) {
  const uint32_t maxres = cube.resolution();
  found.clear();
  const int32_t n = tree.triangleCount();
  if (n == 0) return;
  const int ka = IntersectionCube::kAxis(axis), ja = IntersectionCube::jAxis(axis);
  const int32_t side = static_cast<int32_t>(maxres) + 1;
  float dir[3] = {0.0f, 0.0f, 0.0f}, back[3] = {0.0f, 0.0f, 0.0f};
  dir[axis] = 1.0f;
  back[axis] = -1.0f;
  // The look back starts the face margin inside the cube.
  const float backStart = static_cast<float>(kMargin);
  // The rays' coordinates on the k and j axes as the casting passes them to the tree
  // (single precision).
  std::vector<float> kFloat(static_cast<size_t>(side)), jFloat(static_cast<size_t>(side));
  for (int32_t i = 0; i < side; ++i) {
    kFloat[size_t(i)] = static_cast<float>(cube.rayOrigin(axis, i, 0)[ka]);
    jFloat[size_t(i)] = static_cast<float>(cube.rayOrigin(axis, 0, i)[ja]);
  }
  const auto kCoord = [&](int32_t k) { return kFloat[size_t(k)]; };
  const auto jCoord = [&](int32_t j) { return jFloat[size_t(j)]; };

  const size_t blocks = (static_cast<size_t>(n) + kBlock - 1) / kBlock;
  found.assign(blocks, {});
  Vantor::System::parallelFor(static_cast<int64_t>(blocks), threads, [&](int64_t b, unsigned) {
    std::vector<LatticeHit>& hits = found[static_cast<size_t>(b)];
    const int32_t end = std::min<int32_t>(n, static_cast<int32_t>((b + 1) * kBlock));
    for (int32_t i = static_cast<int32_t>(b * kBlock); i < end; ++i) {
      const KdTriangle& tri = tree.triangle(i);
      // Forward crossings count up to the margin past the maximum face, the look
      // back's from the margin before the minimum face: a triangle wholly further
      // out has none (with room for the single-precision t).
      if (tri.bmax[axis] < -4.0 * kMargin || tri.bmin[axis] > 1.0 + 4.0 * kMargin) continue;
      const bool nearMinimum = tri.bmin[axis] <= 4.0 * kMargin;
      const KdTestTriangle test = KdTree::testRecordOf(tri);
      int32_t k0, k1, j0, j1;
      latticeRange(tri.bmin[ka], tri.bmax[ka], maxres, kCoord, k0, k1);
      latticeRange(tri.bmin[ja], tri.bmax[ja], maxres, jCoord, j0, j1);
      const Projection shadow(tri, ka, ja);
      for (int32_t j = j0; j <= j1; ++j) {
        for (int32_t k = k0; k <= k1; ++k) {
          if (shadow.clearlyOutside(kCoord(k), jCoord(j))) continue;
          float o[3];
          o[axis] = 0.0f;
          o[ka] = kCoord(k);
          o[ja] = jCoord(j);
          const uint32_t ray = static_cast<uint32_t>(j * side + k);
          RayHit h;
          if (crossing(tri, test, o, dir, h) && h.t <= 1.0 + kMargin)
            hits.push_back(LatticeHit{ray, RayHit{std::min(h.t, 1.0), h.normal}});
          o[axis] = backStart;
          if (nearMinimum && crossing(tri, test, o, back, h) && h.t >= kMargin &&
              h.t <= 2.0 * kMargin)
            hits.push_back(LatticeHit{ray, RayHit{0.0, h.normal}});
        }
      }
    }
  });
}
