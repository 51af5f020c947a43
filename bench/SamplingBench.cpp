// Throughput of the ray sampling: the kd-tree queries of all 3 (maxres + 1)^2 axis
// rays of the intersection cube, the whole computeIntersections, and (when built
// with it) the same rays through Embree collecting every crossing, single-threaded.
// After the runs a table gives the kd-tree's time per ray over Embree's.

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
#include "octree/IntersectionCube.h"
#include "octree/KdTree.h"
#include "octree/PolygonalMesh.h"

#ifdef QUILTMAP_HAVE_EMBREE
#include <embree3/rtcore.h>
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
        for (uint32_t k = 0; k <= res; ++k) crossings += cube.ray(a, k, j).hits.size();
      }
    }
    state.ResumeTiming();
  }
  setCounters(state, 3.0 * (res + 1) * (res + 1), crossings);
}

#ifdef QUILTMAP_HAVE_EMBREE
// Every crossing of one ray, gathered by the filter, which rejects each candidate so
// that the traversal goes on; the normal is interpolated as the kd-tree does.
struct EmbreeCrossing {
  float t, normal[3];
};
struct EmbreeCollector {
  const std::vector<float>* normals;
  const std::vector<unsigned>* indices;
  std::vector<EmbreeCrossing> crossings;
};

void collectCrossing(const RTCFilterFunctionNArguments* args) {
  auto* c = static_cast<EmbreeCollector*>(args->geometryUserPtr);
  for (unsigned i = 0; i < args->N; ++i) {
    if (args->valid[i] == 0) continue;
    const unsigned prim = RTCHitN_primID(args->hit, args->N, i);
    const float u = RTCHitN_u(args->hit, args->N, i), v = RTCHitN_v(args->hit, args->N, i);
    const unsigned* tri = &(*c->indices)[3 * prim];
    EmbreeCrossing x;
    x.t = RTCRayN_tfar(args->ray, args->N, i);
    float len = 0;
    for (int a = 0; a < 3; ++a) {
      const std::vector<float>& n = *c->normals;
      x.normal[a] = (1 - u - v) * n[3 * tri[0] + a] + u * n[3 * tri[1] + a] + v * n[3 * tri[2] + a];
      len += x.normal[a] * x.normal[a];
    }
    const float inv = 1.0f / std::sqrt(len);
    for (float& n : x.normal) n *= inv;
    c->crossings.push_back(x);
    args->valid[i] = 0;
  }
}

struct EmbreeScene {
  RTCDevice device = nullptr;
  RTCScene scene = nullptr;
  std::vector<float> normals;
  std::vector<unsigned> indices;
  EmbreeCollector collector;

  EmbreeScene() {
    device = rtcNewDevice("threads=1");
    scene = rtcNewScene(device);
    RTCGeometry geom = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    const std::vector<CPolygon>& polys = surface();
    auto* vb = static_cast<float*>(rtcSetNewGeometryBuffer(
        geom, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 3 * polys.size()));
    auto* ib = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
        geom, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), polys.size()));
    for (size_t t = 0; t < polys.size(); ++t) {
      for (int c = 0; c < 3; ++c) {
        const size_t v = 3 * t + c;
        ib[v] = static_cast<unsigned>(v);
        indices.push_back(static_cast<unsigned>(v));
        for (int a = 0; a < 3; ++a) {
          vb[3 * v + a] = static_cast<float>(polys[t].vertex(c)[a]);
          normals.push_back(static_cast<float>(polys[t].normal(c)[a]));
        }
      }
    }
    collector.normals = &normals;
    collector.indices = &indices;
    rtcSetGeometryUserData(geom, &collector);
    rtcSetGeometryIntersectFilterFunction(geom, collectCrossing);
    rtcCommitGeometry(geom);
    rtcAttachGeometry(scene, geom);
    rtcReleaseGeometry(geom);
    rtcCommitScene(scene);
  }
};

EmbreeScene& embree() {
  static EmbreeScene s;
  return s;
}

void BM_EmbreeRays(benchmark::State& state) {
  EmbreeScene& s = embree();
  const uint32_t res = static_cast<uint32_t>(state.range(0));
  RTCIntersectContext context;
  rtcInitIntersectContext(&context);
  double rays = 0, crossings = 0;
  s.collector.crossings.reserve(65535);
  for (auto _ : state) {
    rays = crossings = 0;
    forEachGridRay(res, [&](const float o[3], const float d[3]) {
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
      s.collector.crossings.clear();
      rtcIntersect1(s.scene, &context, &rh);
      crossings += static_cast<double>(s.collector.crossings.size());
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

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::printf("surface: bumpy torus of %zu triangles\n", surface().size());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
