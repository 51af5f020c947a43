#include "octree/IntersectionCube.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

#include "vantor/Errors/Errors.h"
#include "vantor/System/Progress.h"
#include "vantor/System/Timer.h"

namespace {

constexpr double kMargin = IntersectionCube::kFaceMargin;

// Removes the hits whose t lies within 1e-6 of the last kept hit (hits sorted by t).
void removeNearDuplicates(std::vector<RayHit>& hits) {
  if (hits.size() < 2) return;
  size_t kept = 0;
  for (size_t next = 1; next < hits.size(); ++next) {
    if (std::fabs(hits[next].t - hits[kept].t) < 1e-6) continue;
    hits[++kept] = hits[next];
  }
  hits.resize(kept + 1);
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

void IntersectionCube::castRay(Intersectable& surface, SampleRay& ray, SampleRay& query,
                               std::vector<RayHit>& kept) {
  kept.clear();
  // The ray itself starts on the minimum face and sees what lies beyond it. A short
  // look back from inside the cube finds the surface on that face and just outside
  // it, which goes onto the face.
  query.origin = ray.origin + ray.dir * kMargin;
  query.dir = ray.dir * -1.0;
  query.hits.clear();
  surface.intersect(query);
  for (const RayHit& h : query.hits) {
    if (h.t >= kMargin && h.t <= 2.0 * kMargin) kept.push_back(RayHit{0.0, h.normal});
  }
  // Beyond the start: what lies past the maximum face by up to the margin goes onto
  // that face, what lies further out belongs to no cell.
  query.origin = ray.origin;
  query.dir = ray.dir;
  query.hits.clear();
  surface.intersect(query);
  for (const RayHit& h : query.hits) {
    if (h.t <= 1.0 + kMargin) kept.push_back(RayHit{std::min(h.t, 1.0), h.normal});
  }
  std::sort(kept.begin(), kept.end(), [](const RayHit& l, const RayHit& r) { return l.t < r.t; });
  removeNearDuplicates(kept);
  // The ray's list at its final size: a surface crossed many times in one place costs
  // one hit per ray, not one per crossing.
  ray.hits.assign(kept.begin(), kept.end());
}

void IntersectionCube::castRow(Intersectable& surface, int a, int32_t j, SampleRay& query,
                               std::vector<RayHit>& kept) {
  const int32_t side = static_cast<int32_t>(maxres) + 1;
  const double res = static_cast<double>(maxres);
  const int ka = kAxis(a), ja = jAxis(a);
  double dir[3] = {0, 0, 0};
  dir[a] = 1.0;
  for (int32_t k = 0; k < side; ++k) {
    SampleRay& ray = m_Rays[a](k, j);
    double o[3] = {0, 0, 0};
    o[ka] = static_cast<double>(k) / res;
    o[ja] = static_cast<double>(static_cast<float>(j)) / res;
    ray.origin.set(o[0], o[1], o[2]);
    ray.dir.set(dir[0], dir[1], dir[2]);
    castRay(surface, ray, query, kept);
  }
}

void IntersectionCube::computeIntersections(unsigned threads) {
  Vantor::System::Timer timer("[IntersectionCube::computeIntersections]");
  std::fprintf(stderr, "[IntersectionCube] sampling at %u^3\n", maxres);
  std::fprintf(stderr, "[IntersectionCube] intersecting ");
  const int32_t side = static_cast<int32_t>(maxres) + 1;
  const int32_t rows = 3 * side;
  Vantor::System::ProgressBar::start(3 * side * side);
  for (Vantor::Memory::Array2D<SampleRay>& grid : m_Rays) grid.allocate(side, side);

  // One query state per helper thread; without them every row is cast here.
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  threads = std::min(threads, static_cast<unsigned>(rows));
  std::vector<std::unique_ptr<Intersectable>> queries;
  for (unsigned t = 1; t < threads; ++t) {
    std::unique_ptr<Intersectable> q = m_Mesh->concurrentQuery();
    if (q == nullptr) break;
    queries.push_back(std::move(q));
  }

  // Rows go out in sampling order to whoever asks next; each ray's hits depend on
  // that ray alone. The first failure in row order is kept and later rows are skipped.
  std::atomic<int32_t> nextRow{0}, rowsDone{0};
  std::mutex failureMutex;
  int32_t failedRow = rows;
  std::exception_ptr failure;
  auto work = [&](Intersectable& surface, bool reportProgress) {
    SampleRay query;
    std::vector<RayHit> kept;
    for (;;) {
      const int32_t row = nextRow.fetch_add(1);
      if (row >= rows) break;
      {
        std::lock_guard<std::mutex> lock(failureMutex);
        if (row > failedRow) break;
      }
      try {
        castRow(surface, row / side, row % side, query, kept);
      } catch (...) {
        std::lock_guard<std::mutex> lock(failureMutex);
        if (row < failedRow) {
          failedRow = row;
          failure = std::current_exception();
        }
        break;
      }
      const int32_t done = rowsDone.fetch_add(1) + 1;
      if (reportProgress) Vantor::System::ProgressBar::update(done * side);
    }
  };
  std::vector<std::thread> helpers;
  for (std::unique_ptr<Intersectable>& q : queries) helpers.emplace_back(work, std::ref(*q), false);
  work(*m_Mesh, true);
  for (std::thread& h : helpers) h.join();
  if (failure) std::rethrow_exception(failure);
  Vantor::System::ProgressBar::update(3 * side * side);
  Vantor::System::ProgressBar::end();
  timer.stop();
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

void IntersectionCube::collectSamples(const CBox& box, std::vector<RayHit>& out,
                                      int maxPerRay[3]) const {
  out.clear();
  for (int a = 0; a < 3; ++a) {
    if (maxPerRay != nullptr) maxPerRay[a] = 0;
    const RayRange r = rayRange(box, a);
    for (int32_t j = r.jLo; j <= r.jHi; ++j) {
      for (int32_t k = r.kLo; k <= r.kHi; ++k) {
        const SampleRay& ray = m_Rays[a](k, j);
        int appended = 0;
        for (const RayHit& hit : ray.hits) {
          if (box.contains(ray.origin + ray.dir * hit.t)) {
            out.push_back(hit);
            ++appended;
          }
        }
        if (maxPerRay != nullptr && appended > maxPerRay[a]) maxPerRay[a] = appended;
      }
    }
  }
}

bool IntersectionCube::hasFoldover(const CBox& box, uint8_t fid) const {
  static constexpr uint8_t kAxisBits[3] = {1 | 2, 4 | 8, 16 | 32};
  for (int a = 0; a < 3; ++a) {
    if ((fid & kAxisBits[a]) == 0) continue;
    RayRange r = rayRange(box, a);
    r.kLo = std::max(r.kLo, 0);
    r.jLo = std::max(r.jLo, 0);
    for (int32_t j = r.jLo; j <= r.jHi; ++j) {
      for (int32_t k = r.kLo; k <= r.kHi; ++k) {
        const SampleRay& ray = m_Rays[a](k, j);
        int inside = 0;
        for (const RayHit& hit : ray.hits) {
          if (box.contains(ray.origin + ray.dir * hit.t)) ++inside;
        }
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
  const SampleRay& ray = m_Rays[a](k, j);
  // Distances compare in single precision.
  const float from = static_cast<float>(p[a]);
  const RayHit* found = nullptr;
  if (d.x() + d.y() + d.z() > 0.0) {
    for (const RayHit& hit : ray.hits) {
      if (static_cast<float>(hit.t) > from) {
        found = &hit;
        break;
      }
    }
  } else {
    for (const RayHit& hit : ray.hits) {
      if (static_cast<float>(hit.t) < from) found = &hit;
    }
  }
  if (found == nullptr) return false;
  point = ray.origin + ray.dir * found->t;
  normal = found->normal;
  return true;
}
