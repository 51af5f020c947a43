#include "octree/IntersectionCube.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "octree/KdTree.h"
#include "octree/LatticeSampler.h"
#include "vantor/Errors/Errors.h"
#include "vantor/System/Parallel.h"
#include "vantor/System/Progress.h"
#include "vantor/System/Timer.h"

namespace {

constexpr double kMargin = IntersectionCube::kFaceMargin;

// The order of a ray's crossings: by t, and crossings at the same t by their normal's
// components, so that which of them a ray keeps does not depend on the order they were
// found in.
bool hitOrder(const RayHit& l, const RayHit& r) {
  if (l.t != r.t) return l.t < r.t;
  if (l.normal.x() != r.normal.x()) return l.normal.x() < r.normal.x();
  if (l.normal.y() != r.normal.y()) return l.normal.y() < r.normal.y();
  return l.normal.z() < r.normal.z();
}

// Appends the crossings [begin, end) of one ray to `out` as the cube keeps them:
// ordered, without those within 1e-6 of the last one kept.
void appendRay(RayHit* begin, RayHit* end, std::vector<RayHit>& out) {
  if (end - begin > 1)
    std::sort(begin, end, [](const RayHit& l, const RayHit& r) { return hitOrder(l, r); });
  const size_t first = out.size();
  for (const RayHit* h = begin; h != end; ++h)
    if (out.size() == first || std::fabs(h->t - out.back().t) >= 1e-6) out.push_back(*h);
}

}  // namespace

IntersectionCube::IntersectionCube(Intersectable* mesh, uint32_t maxres)
    : m_Mesh(mesh), maxres(maxres) {
  if (maxres < 1 || maxres > kMaxResolution) {
    Vantor::Errors::fatal(
        "[IntersectionCube] resolution %u is out of range (1 to %u, the largest ray grid "
        "the build can address)",
        maxres, kMaxResolution);
  }
}

void IntersectionCube::castRay(Intersectable& surface, const CVertex& origin, const CVertex& dir,
                               SampleRay& query, std::vector<RayHit>& kept,
                               std::vector<RayHit>& out) {
  kept.clear();
  // The ray itself starts on the minimum face and sees what lies beyond it. A short
  // look back from inside the cube finds the surface on that face and just outside
  // it, which goes onto the face.
  query.origin = origin + dir * kMargin;
  query.dir = dir * -1.0;
  query.hits.clear();
  surface.intersect(query);
  for (const RayHit& h : query.hits) {
    if (h.t >= kMargin && h.t <= 2.0 * kMargin) kept.push_back(RayHit{0.0, h.normal});
  }
  // Beyond the start: what lies past the maximum face by up to the margin goes onto
  // that face, what lies further out belongs to no cell.
  query.origin = origin;
  query.dir = dir;
  query.hits.clear();
  surface.intersect(query);
  for (const RayHit& h : query.hits) {
    if (h.t <= 1.0 + kMargin) kept.push_back(RayHit{std::min(h.t, 1.0), h.normal});
  }
  appendRay(kept.data(), kept.data() + kept.size(), out);
}

void IntersectionCube::castRow(Intersectable& surface, int a, int32_t j, SampleRay& query,
                               std::vector<RayHit>& kept) {
  const int32_t side = static_cast<int32_t>(maxres) + 1;
  const int32_t row = rowIndex(a, j);
  std::vector<RayHit>& hits = m_RowHits[static_cast<size_t>(row)];
  uint32_t* offsets = m_Offsets.raw() + static_cast<size_t>(row) * static_cast<size_t>(side + 1);
  const CVertex dir = rayDir(a);
  for (int32_t k = 0; k < side; ++k) {
    offsets[k] = static_cast<uint32_t>(hits.size());
    castRay(surface, rayOrigin(a, k, j), dir, query, kept, hits);
  }
  offsets[side] = static_cast<uint32_t>(hits.size());
  // The row at its final size: a surface crossed many times in one place costs one
  // hit per ray, not one per crossing.
  hits.shrink_to_fit();
}

CVertex IntersectionCube::rayOrigin(int axis, int32_t k, int32_t j) const {
  const double res = static_cast<double>(maxres);
  double o[3] = {0, 0, 0};
  o[kAxis(axis)] = static_cast<double>(k) / res;
  o[jAxis(axis)] = static_cast<double>(static_cast<float>(j)) / res;
  return CVertex(o[0], o[1], o[2]);
}

CVertex IntersectionCube::rayDir(int axis) {
  return CVertex(axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0);
}

size_t IntersectionCube::hitBytes() const {
  size_t bytes = 0;
  for (const std::vector<RayHit>& row : m_RowHits) bytes += row.capacity() * sizeof(RayHit);
  return bytes;
}

void IntersectionCube::checkRay(int axis, int32_t k, int32_t j) const {
  if (m_Offsets.raw() == nullptr) VANTOR_FATAL_AT("Memory::Array - access violation");
  const int32_t side = static_cast<int32_t>(maxres) + 1;
  if (axis < 0 || axis > 2 || k < 0 || k >= side || j < 0 || j >= side) {
    VANTOR_FATAL_AT("Memory::Array - access out of bounds");
  }
}

IntersectionCube::RowView IntersectionCube::row(int axis, int32_t j) const {
  const int32_t r = rowIndex(axis, j);
  return RowView{m_RowHits[static_cast<size_t>(r)].data(),
                 m_Offsets.raw() + static_cast<size_t>(r) * (static_cast<size_t>(maxres) + 2)};
}

IntersectionCube::RayHits IntersectionCube::hits(int axis, int32_t k, int32_t j) const {
  checkRay(axis, k, j);
  return row(axis, j).ray(k);
}

void IntersectionCube::computeIntersections(unsigned threads) {
  Vantor::System::Timer timer("[IntersectionCube::computeIntersections]");
  std::fprintf(stderr, "[IntersectionCube] sampling at %u^3\n", maxres);
  std::fprintf(stderr, "[IntersectionCube] intersecting ");
  const int32_t side = static_cast<int32_t>(maxres) + 1;
  const int32_t rows = 3 * side;
  Vantor::System::ProgressBar::start(3 * side * side);
  m_Offsets.allocate(Vantor::Memory::extentProduct(3, side, static_cast<int32_t>(maxres) + 2));
  m_RowHits.resize(static_cast<size_t>(rows));
  if (const KdTree* triangles = m_Mesh->latticeTriangles()) {
    rasteriseGrids(*triangles, threads);
  } else {
    castGrids(threads);
  }
  Vantor::System::ProgressBar::update(3 * side * side);
  Vantor::System::ProgressBar::end();
  timer.stop();
}

void IntersectionCube::castGrids(unsigned threads) {
  const int32_t side = static_cast<int32_t>(maxres) + 1;
  const int32_t rows = 3 * side;
  // One query state per helper thread; without them every row is cast here. A ray's
  // hits depend on that ray alone.
  threads = std::min(Vantor::System::threadCount(threads), static_cast<unsigned>(rows));
  std::vector<std::unique_ptr<Intersectable>> queries;
  for (unsigned t = 1; t < threads; ++t) {
    std::unique_ptr<Intersectable> q = m_Mesh->concurrentQuery();
    if (q == nullptr) break;
    queries.push_back(std::move(q));
  }
  std::vector<SampleRay> query(queries.size() + 1);
  std::vector<std::vector<RayHit>> kept(queries.size() + 1);
  Vantor::System::parallelFor(
      rows, static_cast<unsigned>(queries.size() + 1),
      [&](int64_t row, unsigned w) {
        Intersectable& surface = w == 0 ? *m_Mesh : *queries[w - 1];
        castRow(surface, static_cast<int>(row / side), static_cast<int32_t>(row % side), query[w],
                kept[w]);
      },
      [&](int64_t done) { Vantor::System::ProgressBar::update(static_cast<int>(done) * side); });
}

void IntersectionCube::rasteriseGrids(const KdTree& triangles, unsigned threads) {
  const int32_t side = static_cast<int32_t>(maxres) + 1;
  // A band's crossings are gathered from every block of triangles, counted ray by ray
  // and each ray's ordered, in scratch space of the thread that makes the band.
  struct Scratch {
    std::vector<uint32_t> start;
    std::vector<RayHit> byRay;
  };
  std::vector<Scratch> scratch(Vantor::System::threadCount(threads));
  for (int a = 0; a < 3; ++a) {
    const LatticeGrid grid(triangles, *this, a, threads);
    Vantor::System::parallelFor(grid.bands(), threads, [&](int64_t band, unsigned w) {
      const int32_t j0 = grid.firstRow(static_cast<int32_t>(band));
      const int32_t j1 = grid.firstRow(static_cast<int32_t>(band) + 1);
      Scratch& s = scratch[w];
      s.start.assign(static_cast<size_t>((j1 - j0) * side) + 1, 0);
      for (size_t b = 0; b < grid.blocks(); ++b)
        for (const LatticeHit& h : grid.crossings(b, static_cast<int32_t>(band)))
          ++s.start[h.ray + 1];
      for (size_t r = 0; r + 1 < s.start.size(); ++r) s.start[r + 1] += s.start[r];
      s.byRay.resize(s.start.back());
      for (size_t b = 0; b < grid.blocks(); ++b)
        for (const LatticeHit& h : grid.crossings(b, static_cast<int32_t>(band)))
          s.byRay[s.start[h.ray]++] = h.hit;
      // Each start has moved on to the next ray's: shift them back.
      for (size_t r = s.start.size() - 1; r > 0; --r) s.start[r] = s.start[r - 1];
      s.start[0] = 0;
      for (int32_t j = j0; j < j1; ++j) {
        std::vector<RayHit>& hits = m_RowHits[static_cast<size_t>(rowIndex(a, j))];
        uint32_t* offsets =
            m_Offsets.raw() + static_cast<size_t>(rowIndex(a, j)) * static_cast<size_t>(side + 1);
        const size_t row = static_cast<size_t>((j - j0) * side);
        hits.reserve(s.start[row + static_cast<size_t>(side)] - s.start[row]);
        for (int32_t k = 0; k < side; ++k) {
          offsets[k] = static_cast<uint32_t>(hits.size());
          appendRay(s.byRay.data() + s.start[row + size_t(k)],
                    s.byRay.data() + s.start[row + size_t(k) + 1], hits);
        }
        offsets[side] = static_cast<uint32_t>(hits.size());
        hits.shrink_to_fit();
      }
    });
    Vantor::System::ProgressBar::update((a + 1) * side * side);
  }
}

IntersectionCube::RayRange IntersectionCube::rayRange(const CBox& box, int axis) const {
  const CVertex p0 = box.corner(0, 0, 0), p1 = box.corner(1, 1, 1);
  const int ka = kAxis(axis), ja = jAxis(axis);
  const double res = static_cast<double>(maxres);
  const int32_t top = static_cast<int32_t>(maxres);
  RayRange r;
  r.kLo = static_cast<int32_t>(res * p0[ka]);
  r.kHi = std::min(static_cast<int32_t>(res * p1[ka]), top);
  r.jLo = static_cast<int32_t>(res * p0[ja]);
  r.jHi = std::min(static_cast<int32_t>(res * p1[ja]), top);
  return r;
}

// The ray's points differ only along its axis a, where they are t itself (it starts
// at 0 there with direction 1). For an axis-aligned box, the local coordinate along a
// that CBox::contains computes is then exactly (t - origin) * inverse, growing with t,
// and the other two are the same for every hit: the hits inside form one run, found
// by binary search, and the exact test on its first hit decides for the whole run.
// Any other box gets the exact test on every hit.
template <class F>
void IntersectionCube::forEachHitInside(const CBox& box, bool aligned, int a, int32_t k, int32_t j,
                                        const RayHits& ray, F&& f) const {
  if (ray.empty()) return;
  const CVertex dir = rayDir(a);
  if (!aligned) {
    const CVertex origin = rayOrigin(a, k, j);
    for (const RayHit& hit : ray)
      if (box.contains(origin + dir * hit.t)) f(hit);
    return;
  }
  const double lo = box.origin[a], inverse = box.inverse[a][a];
  const RayHit* first = std::partition_point(ray.first, ray.last, [&](const RayHit& h) {
    return (h.t - lo) * inverse < CBox::kContainsLow;
  });
  const RayHit* last = std::partition_point(first, ray.last, [&](const RayHit& h) {
    return (h.t - lo) * inverse <= CBox::kContainsHigh;
  });
  if (first == last || !box.contains(rayOrigin(a, k, j) + dir * first->t)) return;
  for (const RayHit* hit = first; hit != last; ++hit) f(*hit);
}

template <class F>
void IntersectionCube::forEachSample(const CBox& box, int maxPerRay[3], F&& f) const {
  const bool aligned = box.axisAligned();
  for (int a = 0; a < 3; ++a) {
    if (maxPerRay != nullptr) maxPerRay[a] = 0;
    const RayRange r = rayRange(box, a);
    for (int32_t j = r.jLo; j <= r.jHi && r.kLo <= r.kHi; ++j) {
      checkRay(a, r.kLo, j);
      checkRay(a, r.kHi, j);
      const RowView rayRow = row(a, j);
      for (int32_t k = r.kLo; k <= r.kHi; ++k) {
        int appended = 0;
        forEachHitInside(box, aligned, a, k, j, rayRow.ray(k), [&](const RayHit& hit) {
          f(hit);
          ++appended;
        });
        if (maxPerRay != nullptr && appended > maxPerRay[a]) maxPerRay[a] = appended;
      }
    }
  }
}

void IntersectionCube::collectSamples(const CBox& box, std::vector<RayHit>& out,
                                      int maxPerRay[3]) const {
  out.clear();
  forEachSample(box, maxPerRay, [&](const RayHit& hit) { out.push_back(hit); });
}

void IntersectionCube::countSamples(const CBox& box, DirectionCounts& counts,
                                    int maxPerRay[3]) const {
  counts = DirectionCounts();
  forEachSample(box, maxPerRay, [&](const RayHit& hit) { counts.add(hit); });
}

bool IntersectionCube::hasFoldover(const CBox& box, uint8_t fid) const {
  static constexpr uint8_t kAxisBits[3] = {1 | 2, 4 | 8, 16 | 32};
  const bool aligned = box.axisAligned();
  for (int a = 0; a < 3; ++a) {
    if ((fid & kAxisBits[a]) == 0) continue;
    RayRange r = rayRange(box, a);
    r.kLo = std::max(r.kLo, 0);
    r.jLo = std::max(r.jLo, 0);
    for (int32_t j = r.jLo; j <= r.jHi && r.kLo <= r.kHi; ++j) {
      checkRay(a, r.kLo, j);
      checkRay(a, r.kHi, j);
      const RowView rayRow = row(a, j);
      for (int32_t k = r.kLo; k <= r.kHi; ++k) {
        int inside = 0;
        forEachHitInside(box, aligned, a, k, j, rayRow.ray(k), [&](const RayHit&) { ++inside; });
        if (inside > 2) return true;
      }
    }
  }
  return false;
}

bool IntersectionCube::nextHit(const CVertex& p, const CVertex& d, CVertex& point,
                               CVertex& normal) const {
  VANTOR_ASSERT(d.x() != 0.0 || d.y() != 0.0 || d.z() != 0.0);
  const int a = d.x() != 0.0 ? 0 : (d.y() != 0.0 ? 1 : 2);
  const double res = static_cast<double>(maxres);
  const int32_t k = static_cast<int32_t>(res * p[kAxis(a)]);
  const int32_t j = static_cast<int32_t>(res * p[jAxis(a)]);
  const RayHits ray = hits(a, k, j);
  // Distances compare in single precision, which keeps the hits' order: the hits
  // before p are a run at the start.
  const float from = static_cast<float>(p[a]);
  const RayHit* found = nullptr;
  if (d.x() + d.y() + d.z() > 0.0) {
    found = std::partition_point(ray.first, ray.last, [from](const RayHit& hit) {
      return !(static_cast<float>(hit.t) > from);
    });
    if (found == ray.last) found = nullptr;
  } else {
    const RayHit* after = std::partition_point(ray.first, ray.last, [from](const RayHit& hit) {
      return static_cast<float>(hit.t) < from;
    });
    if (after != ray.first) found = after - 1;
  }
  if (found == nullptr) return false;
  point = rayOrigin(a, k, j) + rayDir(a) * found->t;
  normal = found->normal;
  return true;
}
