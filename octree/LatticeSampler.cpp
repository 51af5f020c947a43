#include "octree/LatticeSampler.h"

#include <algorithm>
#include <cmath>

#include "octree/IntersectionCube.h"
#include "octree/KdTree.h"
#include "vantor/System/Parallel.h"

namespace {

constexpr double kMargin = IntersectionCube::kFaceMargin;
// Triangles are walked in blocks of this many, one block at a time a thread.
constexpr size_t kBlock = 4096;
// About this many rays a band: its crossings and their ordering stay in a core's cache.
constexpr int32_t kBandRays = 8192;

// The first lattice index i of an axis of `maxres` steps with i / maxres >= x, and the
// last with i / maxres <= x, x clamped to the cube.
int32_t ceilIndex(double x, uint32_t maxres) {
  const double scaled = std::clamp(x, 0.0, 1.0) * static_cast<double>(maxres);
  const int32_t i = static_cast<int32_t>(scaled);
  return static_cast<double>(i) < scaled ? i + 1 : i;
}
int32_t floorIndex(double x, uint32_t maxres) {
  return static_cast<int32_t>(std::clamp(x, 0.0, 1.0) * static_cast<double>(maxres));
}

// The lattice indices i of an axis of `maxres` steps whose ray coordinate coord[i] lies
// in [lo, hi] (finite). first > last when there are none.
void latticeRange(double lo, double hi, uint32_t maxres, const std::vector<float>& coord,
                  int32_t& first, int32_t& last) {
  const int32_t top = static_cast<int32_t>(maxres);
  // From i / maxres, moved for the rounding of coord.
  first = ceilIndex(lo, maxres);
  while (first > 0 && coord[size_t(first - 1)] >= lo) --first;
  while (first <= top && coord[size_t(first)] < lo) ++first;
  last = floorIndex(hi, maxres);
  while (last < top && coord[size_t(last + 1)] <= hi) ++last;
  while (last >= 0 && coord[size_t(last)] > hi) --last;
}

// A ray's coordinates are i / maxres rounded to single precision, within 2^-24 of it
// (they lie in [0, 1]). Widening a row's covered part by kSlack, far more than that and
// far less than the 2^-17 by which a point must lie outside the projection to be
// clearly outside, keeps every point that is not.
constexpr double kSlack = 1.0 / 1048576.0;
// The rows of boxes more than this many points wide are walked over their covered part
// alone.
constexpr int32_t kScanPoints = 3;
// Boxes of at most this many points are looked at by the crossing test alone (rows
// walked over their covered part need the projection).
constexpr int64_t kDirectPoints = 2;
static_assert(kDirectPoints <= kScanPoints);
// Crossings worked out together.
constexpr int kBatch = 32;

// A triangle's projection onto the plane of a grid's k and j axes, for a quick look at
// whether a ray's lattice point lies clearly outside it: more than 2^-17 (far above the
// single-precision test's rounding, far below a lattice step) beyond one of its edges.
// Projections of almost no area (edge-on to the rays) are never clearly outside: the
// crossing test decides.
class Projection {
 public:
  // A projection no point is clearly outside of.
  Projection() = default;
  Projection(const KdTriangle& tri, int ka, int ja) {
    const float* p[3] = {tri.p0, tri.p1, tri.p2};
    double u[3], v[3];
    for (int c = 0; c < 3; ++c) {
      u[c] = p[c][ka];
      v[c] = p[c][ja];
    }
    const double area = (u[1] - u[0]) * (v[2] - v[0]) - (v[1] - v[0]) * (u[2] - u[0]);
    m_Check = std::fabs(area) > 1e-12;
    const double sign = area > 0.0 ? 1.0 : -1.0;
    for (int e = 0; e < 3; ++e) {
      const int n = (e + 1) % 3;
      const double du = u[n] - u[e], dv = v[n] - v[e];
      // At least the edge's length, so that the margin is at least 2^-17.
      const double length = std::fabs(du) + std::fabs(dv);
      // A u + B v + C: the edge's length times how far (u, v) lies inside the edge's
      // line, plus the margin times about that length.
      m_A[e] = -dv * sign;
      m_B[e] = du * sign;
      m_C[e] = -(m_A[e] * u[e] + m_B[e] * v[e]) + kOutside * length;
    }
  }
  bool clearlyOutside(double u, double v) const {
    // One branch for all three edges: most points of a box are not looked at further.
    const bool out0 = m_A[0] * u + m_B[0] * v + m_C[0] < 0.0;
    const bool out1 = m_A[1] * u + m_B[1] * v + m_C[1] < 0.0;
    const bool out2 = m_A[2] * u + m_B[2] * v + m_C[2] < 0.0;
    return m_Check & (out0 | out1 | out2);
  }
  // The u of the points of the line at `v` that are not clearly outside lie in
  // [lo, hi] (up to rounding); false when there are none.
  bool span(double v, double& lo, double& hi) const {
    lo = -1.0;
    hi = 2.0;
    if (!m_Check) return true;
    for (int e = 0; e < 3; ++e) {
      const double rest = -(m_B[e] * v + m_C[e]);
      if (m_A[e] > 0.0) {
        lo = std::max(lo, rest / m_A[e]);
      } else if (m_A[e] < 0.0) {
        hi = std::min(hi, rest / m_A[e]);
      } else if (rest > 0.0) {
        return false;
      }
    }
    return lo <= hi;
  }

 private:
  static constexpr double kOutside = 1.0 / 131072.0;
  double m_A[3] = {}, m_B[3] = {}, m_C[3] = {};
  bool m_Check = false;
};

// A crossing the test found on a ray along a grid's axis (or back along it), its t and
// normal yet to be worked out from its origin on that axis and the test's outcome.
struct Found {
  uint32_t band, ray;
  bool back;
  KdHit hit;
  void set(uint32_t b, uint32_t r, bool isBack) {
    band = b;
    ray = r;
    back = isBack;
  }
};

// The crossing `found` of the ray from `o` along `d` (`o` and `d` as the casting passes
// them to the tree, in single precision, `d` the unit vector of `axis` or its opposite)
// with `tri`, as the casting converts it (PolygonalMesh: t the sum of the
// single-precision differences times the direction, in extended precision). Along an
// axis that sum has one term that is not zero, the difference on that axis times 1 or
// -1, exact in double too; + 0.0 makes a difference of -0 the +0 that the sum from +0
// gives.
RayHit hitOf(const KdTriangle& tri, const KdHit& found, const float o[3], const float d[3],
             int axis) {
  const KdCrossing c = KdTree::crossingOf(tri, found, o, d);
  RayHit out;
  out.t = static_cast<double>(c.point[axis] - o[axis]) * static_cast<double>(d[axis]) + 0.0;
  out.normal.set(c.normal[0], c.normal[1], c.normal[2]);
  out.normal.unit();
  return out;
}

}  // namespace

LatticeGrid::LatticeGrid(const KdTree& tree, const IntersectionCube& cube, int axis,
                         unsigned threads)
    : m_Tree(tree), m_Axis(axis), m_Res(cube.resolution()) {
  const int32_t side = static_cast<int32_t>(m_Res) + 1;
  m_BandRows = std::max<int32_t>(1, kBandRays / side);
  m_Bands = (side + m_BandRows - 1) / m_BandRows;
  // The coordinates as the casting passes them: those of the rays of grid 0.
  m_KCoord.resize(static_cast<size_t>(side));
  m_JCoord.resize(static_cast<size_t>(side));
  for (int32_t i = 0; i < side; ++i) {
    m_KCoord[size_t(i)] = static_cast<float>(cube.rayOrigin(0, i, 0)[IntersectionCube::kAxis(0)]);
    m_JCoord[size_t(i)] = static_cast<float>(cube.rayOrigin(0, 0, i)[IntersectionCube::jAxis(0)]);
  }
  const size_t n = static_cast<size_t>(tree.triangleCount());
  m_Blocks = (n + kBlock - 1) / kBlock;
  m_Hits.assign(m_Blocks * static_cast<size_t>(m_Bands), {});
  Vantor::System::parallelFor(static_cast<int64_t>(m_Blocks), threads, [&](int64_t b, unsigned) {
    const size_t end = std::min(n, static_cast<size_t>(b + 1) * kBlock);
    for (size_t i = static_cast<size_t>(b) * kBlock; i < end; ++i)
      walk(static_cast<int32_t>(i), static_cast<size_t>(b));
  });
}

int32_t LatticeGrid::firstRow(int32_t band) const {
  return std::min(band * m_BandRows, static_cast<int32_t>(m_Res) + 1);
}

void LatticeGrid::walk(int32_t i, size_t block) {
  const KdTriangle& tri = m_Tree.triangle(i);
  const int axis = m_Axis;
  // Forward crossings count up to the margin past the maximum face, the look back's
  // from the margin before the minimum face: a triangle wholly further out has none
  // (with room for the single-precision t).
  if (tri.bmax[axis] < -4.0 * kMargin || tri.bmin[axis] > 1.0 + 4.0 * kMargin) return;
  const int ka = IntersectionCube::kAxis(axis), ja = IntersectionCube::jAxis(axis);
  int32_t k0, k1, j0, j1;
  latticeRange(tri.bmin[ja], tri.bmax[ja], m_Res, m_JCoord, j0, j1);
  if (j0 > j1) return;
  latticeRange(tri.bmin[ka], tri.bmax[ka], m_Res, m_KCoord, k0, k1);
  if (k0 > k1) return;
  const int32_t side = static_cast<int32_t>(m_Res) + 1;
  float dir[3] = {0.0f, 0.0f, 0.0f}, back[3] = {0.0f, 0.0f, 0.0f};
  dir[axis] = 1.0f;
  back[axis] = -1.0f;
  // The look back starts the face margin inside the cube.
  const float backStart = static_cast<float>(kMargin);
  const bool nearMinimum = tri.bmin[axis] <= 4.0 * kMargin;
  const KdTestTriangle test = KdTree::testRecordOf(tri);
  // The crossing test alone looks at the points of the smallest boxes.
  Projection shadow;
  if (int64_t(k1 - k0 + 1) * (j1 - j0 + 1) > kDirectPoints) shadow = Projection(tri, ka, ja);
  std::vector<LatticeHit>* lists = &m_Hits[block * static_cast<size_t>(m_Bands)];
  // The crossings found are worked out a batch at a time, with no branch between them.
  Found found[kBatch];
  int count = 0;
  const auto workOut = [&] {
    float o[3] = {0.0f, 0.0f, 0.0f};
    for (int f = 0; f < count; ++f) {
      const Found& x = found[f];
      o[axis] = x.back ? backStart : 0.0f;
      const RayHit h = hitOf(tri, x.hit, o, x.back ? back : dir, axis);
      if (!x.back && h.t <= 1.0 + kMargin)
        lists[x.band].push_back(LatticeHit{x.ray, RayHit{std::min(h.t, 1.0), h.normal}});
      else if (x.back && h.t >= kMargin && h.t <= 2.0 * kMargin)
        lists[x.band].push_back(LatticeHit{x.ray, RayHit{0.0, h.normal}});
    }
    count = 0;
  };
  // Rows of a few points are looked at point by point; on wider ones, the part the
  // projection covers, widened by kSlack, holds every point not clearly outside.
  const bool scan = k1 - k0 + 1 > kScanPoints;
  for (int32_t j = j0; j <= j1; ++j) {
    const double v = m_JCoord[size_t(j)];
    int32_t first = k0, last = k1;
    if (scan) {
      double lo, hi;
      if (!shadow.span(v, lo, hi)) continue;
      first = std::max(k0, ceilIndex(lo - kSlack, m_Res));
      last = std::min(k1, floorIndex(hi + kSlack, m_Res));
    }
    const uint32_t band = static_cast<uint32_t>(j / m_BandRows);
    const uint32_t rowRay = static_cast<uint32_t>((j - int32_t(band) * m_BandRows) * side);
    for (int32_t k = first; k <= last; ++k) {
      if (!scan && shadow.clearlyOutside(m_KCoord[size_t(k)], v)) continue;
      float o[3];
      o[axis] = 0.0f;
      o[ka] = m_KCoord[size_t(k)];
      o[ja] = m_JCoord[size_t(j)];
      const uint32_t ray = rowRay + static_cast<uint32_t>(k);
      if (count + 2 > kBatch) workOut();
      if (KdTree::crossTriangle(test, o, dir, found[count].hit))
        found[count++].set(band, ray, false);
      o[axis] = backStart;
      if (nearMinimum && KdTree::crossTriangle(test, o, back, found[count].hit))
        found[count++].set(band, ray, true);
    }
  }
  workOut();
}
