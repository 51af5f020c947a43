// Throughput of the ray sampling: the kd-tree queries of all 3 (maxres + 1)^2 axis
// rays of the intersection cube, the whole computeIntersections, and (when built
// with it) the same rays through Embree collecting every crossing, single-threaded.
// After the runs a table gives the kd-tree's time per ray over Embree's.
// bench_sampling --compare-crossings [AROUNDxACROSS...] counts the crossings of both
// on bumpy tori of those sizes instead (by default about 73K, 1M and 4M triangles).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BumpyTorus.h"
#include "mesh/Mesh.h"
#include "octree/IntersectionCube.h"
#include "octree/KdTree.h"
#include "octree/PolygonalMesh.h"

#ifdef QUILTMAP_HAVE_EMBREE
#include "EmbreeScene.h"
#endif

namespace {

const std::vector<CPolygon>& surface() {
  static const std::vector<CPolygon> polygons = bumpyTorus(384, 96);
  return polygons;
}

PolygonalMesh& mesh() {
  static PolygonalMesh m(surface());
  return m;
}

// Calls f(origin, dir) for every ray of the three grids, in sampling order.
template <class F>
void forEachGridRay(uint32_t res, F&& f) {
  for (int a = 0; a < 3; ++a) {
    const int ka = IntersectionCube::kAxis(a), ja = IntersectionCube::jAxis(a);
    for (uint32_t j = 0; j <= res; ++j) {
      for (uint32_t k = 0; k <= res; ++k) {
        float o[3] = {0, 0, 0}, d[3] = {0, 0, 0};
        o[ka] = static_cast<float>(static_cast<double>(k) / res);
        o[ja] = static_cast<float>(static_cast<double>(j) / res);
        d[a] = 1;
        f(o, d);
      }
    }
  }
}

void setCounters(benchmark::State& state, double rays, double crossings) {
  state.counters["rays/s"] =
      benchmark::Counter(rays, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["crossings/s"] =
      benchmark::Counter(crossings, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["crossings"] = crossings;
}

void BM_KdTreeRays(benchmark::State& state) {
  mesh();
  KdTree& tree = KdTree::shared();
  const uint32_t res = static_cast<uint32_t>(state.range(0));
  double rays = 0, crossings = 0;
  for (auto _ : state) {
    rays = crossings = 0;
    forEachGridRay(res, [&](const float o[3], const float d[3]) {
      crossings += tree.allCrossings(o, d);
      ++rays;
    });
  }
  setCounters(state, rays, crossings);
}

// computeIntersections with its console output sent to /dev/null.
void BM_Sampling(benchmark::State& state) {
  const uint32_t res = static_cast<uint32_t>(state.range(0));
  double crossings = 0;
  for (auto _ : state) {
    std::fflush(nullptr);
    const int out = dup(1), err = dup(2), null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    IntersectionCube cube(&mesh(), res);
    cube.computeIntersections();
    std::fflush(nullptr);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    close(null);
    state.PauseTiming();
    crossings = 0;
    for (int a = 0; a < 3; ++a) {
      for (uint32_t j = 0; j <= res; ++j) {
        for (uint32_t k = 0; k <= res; ++k) crossings += cube.hits(a, k, j).size();
      }
    }
    state.ResumeTiming();
  }
  setCounters(state, 3.0 * (res + 1) * (res + 1), crossings);
}

#ifdef QUILTMAP_HAVE_EMBREE
void BM_EmbreeRays(benchmark::State& state) {
  static EmbreeScene scene(surface());
  const uint32_t res = static_cast<uint32_t>(state.range(0));
  double rays = 0, crossings = 0;
  for (auto _ : state) {
    rays = crossings = 0;
    forEachGridRay(res, [&](const float o[3], const float d[3]) {
      crossings += static_cast<double>(scene.allCrossings(o, d).size());
      ++rays;
    });
  }
  setCounters(state, rays, crossings);
}
#endif

const int kResolutions[] = {256, 512, 1024};

// Console output as usual, plus the real time per iteration of every run by name.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) m_Times[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  void printRatios() const {
    std::printf("\nkd-tree time per ray / Embree time per ray (same rays, same run):\n");
    for (int res : kResolutions) {
      const std::string suffix = "/" + std::to_string(res) + "/real_time";
      const auto kd = m_Times.find("BM_KdTreeRays" + suffix);
      const auto em = m_Times.find("BM_EmbreeRays" + suffix);
      if (kd == m_Times.end() || em == m_Times.end()) continue;
      std::printf("  maxres %4d: %.2f\n", res, kd->second / em->second);
    }
  }

 private:
  std::map<std::string, double> m_Times;
};

}  // namespace

BENCHMARK(BM_KdTreeRays)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#ifdef QUILTMAP_HAVE_EMBREE
BENCHMARK(BM_EmbreeRays)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif
BENCHMARK(BM_Sampling)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef QUILTMAP_HAVE_EMBREE
// --compare-crossings [AROUNDxACROSS | MODEL]...: for bumpy tori of these sizes and
// models read as the program reads them (flat normals), the crossings the kd-tree
// and Embree find on every ray of the three grids at maxres 1024, and their relative
// difference; no timing.
int compareCrossings(int argc, char** argv) {
  std::vector<std::string> surfaces(argv + 2, argv + argc);
  if (surfaces.empty()) surfaces = {"384x96", "1024x512", "2048x1024"};
  const uint32_t res = 1024;
  std::printf("%-28s %10s %14s %14s %12s\n", "surface", "triangles", "kd-tree", "Embree",
              "kd/Embree-1");
  for (const std::string& name : surfaces) {
    int around = 0, across = 0;
    std::vector<CPolygon> polygons;
    if (std::sscanf(name.c_str(), "%dx%d", &around, &across) == 2) {
      polygons = bumpyTorus(around, across);
    } else {
      const int err = dup(2), null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      polygons = Mesh(name).polygonList(false);
      dup2(err, 2);
      close(err);
      close(null);
    }
    const PolygonalMesh built(polygons);
    EmbreeScene scene(polygons);
    double kd = 0, em = 0;
    forEachGridRay(res, [&](const float o[3], const float d[3]) {
      kd += KdTree::shared().allCrossings(o, d);
      em += static_cast<double>(scene.allCrossings(o, d).size());
    });
    std::printf("%-28s %10zu %14.0f %14.0f %+11.4f%%\n", name.c_str(), polygons.size(), kd, em,
                100.0 * (kd / em - 1.0));
  }
  return 0;
}
#endif

int main(int argc, char** argv) {
#ifdef QUILTMAP_HAVE_EMBREE
  if (argc > 1 && std::string(argv[1]) == "--compare-crossings")
    return compareCrossings(argc, argv);
#endif
  benchmark::Initialize(&argc, argv);
  std::printf("surface: bumpy torus of %zu triangles\n", surface().size());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
