// Times the phases of the octree build on one mesh at depths 6, 7 and 8 (maxres
// 1 << (depth + 2)): the triangle store filled from the mesh's arrays (as start-up
// fills it), the sampling (rasterising the triangles onto the ray grids), the subdivision, boundary
// splitting, balancing and merging, the tiles (layout, sampling, fix-up, statistics, encoding,
// default paint), with the leaves each phase leaves behind, and how each phase's time grows from
// one depth to the next against the growth of its leaves. Per depth it also gives the peak resident
// memory of the build and, when built with Embree, the whole construction (triangles,
// sampling and the CPaintTree constructor) and the kd-tree's queries on one thread
// against single-threaded Embree: one pass over the same queries (both of every
// sampling ray, the short look back and the cast forward), and what a user of Embree
// runs, its BVH build and one forward ray per sampling ray. At the last depth both
// samplers (the lattice and the kd-tree's rays) are timed against one forward Embree
// pass at 1, 2 and all threads in alternating rounds, with the hashes of the crossings
// each keeps, and the whole construction against that pass.
//
// The leaf passes run inside the CPaintTree constructor, so their times come from
// the moments the constructor writes its pass headers: standard error goes through a
// pipe whose reader thread stamps every chunk as it arrives. The subdivision is also
// run alone on a second root for its leaf count. The passes walk every leaf of the
// tree once per round, so their leaves are those of the finished tree (merging splits
// nothing, and balancing splits few), and their rounds are counted.
//
// Usage: bench_build [--threads N] [mesh file] [depths...]
// (default: one thread per core, models/knot.mesh, depths 6 7 8).
// A .3ds file goes through the .3ds reader (tools/make-model writes large ones).
// Needs a display (a freeglut window), run from the repository root (paint.cg, cg/).

#include <GL/freeglut.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "gputree/CgPrograms.h"
#include "mesh/Mesh.h"
#include "mesh/MeshTriangles.h"
#include "octree/CPaintNode.h"
#include "octree/IntersectionCube.h"
#include "octree/KdTree.h"
#include "octree/PolygonalMesh.h"
#include "painttree/CPaintTree.h"
#include "tests/support/GlContext.h"

#ifdef QUILTMAP_HAVE_EMBREE
#include "EmbreeScene.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Standard error through a pipe, kept.
class StderrTap {
 public:
  StderrTap() {
    std::fflush(stderr);
    if (pipe(m_Pipe) != 0) std::abort();
    m_Saved = dup(2);
    dup2(m_Pipe[1], 2);
    m_Reader = std::thread([this] {
      char buffer[4096];
      for (;;) {
        const ssize_t n = read(m_Pipe[0], buffer, sizeof buffer);
        if (n <= 0) break;
        m_Text.append(buffer, size_t(n));
      }
    });
  }

  // Restores standard error and returns what was written.
  std::string finish() {
    std::fflush(stderr);
    dup2(m_Saved, 2);
    close(m_Saved);
    close(m_Pipe[1]);
    m_Reader.join();
    close(m_Pipe[0]);
    return m_Text;
  }

 private:
  int m_Pipe[2] = {-1, -1};
  int m_Saved = -1;
  std::thread m_Reader;
  std::string m_Text;
};

int countLeaves(CPaintNode* root) {
  std::vector<LeafRef> leaves;
  root->collectLeaves(leaves);
  return int(leaves.size());
}

// A figure of /proc/self/status in MB (0 when unknown): "VmHWM:" the peak resident
// memory since the last resetPeakMemory(), "VmRSS:" the resident memory now.
double memoryMB(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, key.size(), key) == 0) return std::atof(line.c_str() + key.size()) / 1024.0;
  }
  return 0.0;
}

void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Calls f(origin, dir) for both queries of every ray of the three grids in sampling
// order, in the single precision the kd-tree is asked in: the look back from just
// inside the minimum face, then the cast forward from the ray's origin.
template <class F>
void forEachSamplingQuery(uint32_t maxres, F&& f) {
  const double res = double(maxres), margin = IntersectionCube::kFaceMargin;
  for (int a = 0; a < 3; ++a) {
    const int ka = IntersectionCube::kAxis(a), ja = IntersectionCube::jAxis(a);
    for (uint32_t j = 0; j <= maxres; ++j) {
      for (uint32_t k = 0; k <= maxres; ++k) {
        double o[3] = {0, 0, 0};
        o[ka] = double(k) / res;
        o[ja] = double(float(j)) / res;
        float back[3] = {float(o[0]), float(o[1]), float(o[2])}, forward[3] = {0, 0, 0};
        float dir[3] = {0, 0, 0};
        back[a] = float(o[a] + margin);
        dir[a] = -1.0f;
        f(back, dir);
        for (int c = 0; c < 3; ++c) forward[c] = float(o[c]);
        dir[a] = 1.0f;
        f(forward, dir);
      }
    }
  }
}

enum Phase { kKdTree, kSampling, kSubdivision, kBoundary, kBalancing, kMerging, kTiles, kPhases };
const char* const kPhaseNames[kPhases] = {"triangles", "sampling", "subdivision", "boundary",
                                          "balancing", "merging",  "tiles"};

struct Run {
  int depth = 0;
  double seconds[kPhases] = {};
  int leaves[kPhases] = {};
  int rounds[kPhases] = {};
  double construction = 0;   // the kd-tree, the sampling and the CPaintTree constructor
  double kdTreePass = 0;     // the kd-tree queries alone, one thread
  double embreePass = 0;     // the same rays through Embree, one thread; 0 without it
  double embreeBuild = 0;    // Embree's BVH of the mesh, one thread
  double embreeForward = 0;  // one forward ray per sampling ray through Embree, one thread
  double crossings = 0, embreeCrossings = 0;
  uint64_t crossingHash = 1469598103934665603ull;  // FNV-1a of the kd-tree's crossings in order
  double peakMB = 0;
  double baseMB = 0;  // resident before the build: the mesh and its GPU copy
};

// The reference passes over the sampling rays: the kd-tree's queries and Embree's,
// each on a surface made for them after the build.
void measureRayPasses(Run& run, uint32_t maxres, const Mesh& model) {
  const std::vector<CPolygon> polygons = model.polygonList(false);
  PolygonalMesh surface(polygons);
  KdTree& tree = KdTree::shared();
  const Clock::time_point t0 = Clock::now();
  forEachSamplingQuery(maxres, [&](const float o[3], const float d[3]) {
    run.crossings += tree.allCrossings(o, d);
  });
  run.kdTreePass = secondsBetween(t0, Clock::now());
  // Untimed: the hash of every crossing's values in order.
  forEachSamplingQuery(maxres, [&](const float o[3], const float d[3]) {
    const int n = tree.allCrossings(o, d);
    for (int i = 0; i < n; ++i) {
      const KdCrossing& c = tree.crossings()[i];
      const float values[9] = {c.point[0],  c.point[1], c.point[2],  c.normal[0], c.normal[1],
                               c.normal[2], c.hit.t,    c.hit.baryU, c.hit.baryV};
      const unsigned char* bytes = reinterpret_cast<const unsigned char*>(values);
      for (size_t b = 0; b < sizeof values; ++b)
        run.crossingHash = (run.crossingHash ^ bytes[b]) * 1099511628211ull;
    }
  });
#ifdef QUILTMAP_HAVE_EMBREE
  // Embree's BVH, then both queries of every sampling ray (the kd-tree's work), then one
  // forward ray per sampling ray, as a user of Embree casts them.
  const Clock::time_point t1 = Clock::now();
  EmbreeScene scene{MeshTriangles(model, false)};
  run.embreeBuild = secondsBetween(t1, Clock::now());
  const Clock::time_point t2 = Clock::now();
  forEachSamplingQuery(maxres, [&](const float o[3], const float d[3]) {
    run.embreeCrossings += double(scene.allCrossings(o, d).size());
  });
  run.embreePass = secondsBetween(t2, Clock::now());
  const Clock::time_point t3 = Clock::now();
  scene.forwardPass(maxres);
  run.embreeForward = secondsBetween(t3, Clock::now());
#endif
}

// Standard output to /dev/null while it lives (the sampling's timer line).
class QuietStdout {
 public:
  QuietStdout() : m_Saved(dup(1)) {
    std::fflush(stdout);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    dup2(m_Saved, 1);
    close(m_Saved);
  }
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int m_Saved;
};

// FNV-1a of every kept crossing of the cube's grids (t and the normal's bytes), ray by ray.
uint64_t cubeHash(const IntersectionCube& cube) {
  uint64_t h = 1469598103934665603ull;
  const int32_t side = static_cast<int32_t>(cube.resolution()) + 1;
  for (int a = 0; a < 3; ++a) {
    for (int32_t j = 0; j < side; ++j) {
      for (int32_t k = 0; k < side; ++k) {
        for (const RayHit& hit : cube.hits(a, k, j)) {
          const double values[4] = {hit.t, hit.normal.x(), hit.normal.y(), hit.normal.z()};
          const unsigned char* bytes = reinterpret_cast<const unsigned char*>(values);
          for (size_t b = 0; b < sizeof values; ++b) h = (h ^ bytes[b]) * 1099511628211ull;
        }
        h = (h ^ 0xff) * 1099511628211ull;
      }
    }
  }
  return h;
}

// Seconds of the sampling alone (computeIntersections) by `sampler` on `threads`
// threads, the triangles already in the store (and the kd-tree built for the kd-tree
// path, untimed); the hash of the cube's crossings when `hash` is given.
double samplingSeconds(const Mesh& model, uint32_t maxres, Sampler sampler, unsigned threads,
                       uint64_t* hash = nullptr) {
  PolygonalMesh mesh(MeshTriangles(model, false), threads, sampler);
  IntersectionCube cube(&mesh, maxres);
  const QuietStdout silent;
  StderrTap quiet;
  const Clock::time_point t0 = Clock::now();
  cube.computeIntersections(threads);
  const double seconds = secondsBetween(t0, Clock::now());
  quiet.finish();
  KdTree::shared().release();
  if (hash != nullptr) *hash = cubeHash(cube);
  return seconds;
}

// Median [min - max] of `ratios`.
std::string spread(std::vector<double> ratios) {
  std::sort(ratios.begin(), ratios.end());
  char text[64];
  std::snprintf(text, sizeof text, "%.3f [%.3f - %.3f]", ratios[ratios.size() / 2], ratios.front(),
                ratios.back());
  return text;
}

// Both samplers against one forward Embree pass on one thread (its BVH built before),
// at 1, 2 and all threads, in `rounds` alternating rounds, and the hashes of the two
// paths' crossings; then the whole construction with the default sampler against the
// same Embree pass.
void compareSamplers(const Mesh& model, int depth, int rounds) {
  const uint32_t maxres = 1u << (depth + 2);
  uint64_t kdHash = 0, latticeHash = 0, latticeHash1 = 0;
  samplingSeconds(model, maxres, Sampler::KdTree, 0, &kdHash);
  samplingSeconds(model, maxres, Sampler::Lattice, 0, &latticeHash);
  samplingSeconds(model, maxres, Sampler::Lattice, 1, &latticeHash1);
  std::printf(
      "\nsamplers at depth %d (maxres %u): crossing hash kd-tree %016llx, lattice %016llx "
      "(%s), lattice on 1 thread %016llx (%s)\n",
      depth, maxres, static_cast<unsigned long long>(kdHash),
      static_cast<unsigned long long>(latticeHash), kdHash == latticeHash ? "equal" : "DIFFERENT",
      static_cast<unsigned long long>(latticeHash1),
      latticeHash1 == latticeHash ? "equal" : "DIFFERENT");
#ifdef QUILTMAP_HAVE_EMBREE
  EmbreeScene scene{MeshTriangles(model, false)};
  const unsigned all = std::thread::hardware_concurrency();
  std::printf(
      "sampling time / one forward Embree pass on one thread, median [min - max] of %d "
      "alternating rounds; load %s\n",
      rounds, loadAverage().c_str());
  for (const unsigned threads : {1u, 2u, all}) {
    std::vector<double> kd, lattice;
    double embreeSum = 0, kdSum = 0, latticeSum = 0;
    for (int r = 0; r < rounds; ++r) {
      const Clock::time_point t0 = Clock::now();
      scene.forwardPass(maxres);
      const double embree = secondsBetween(t0, Clock::now());
      const double k = samplingSeconds(model, maxres, Sampler::KdTree, threads);
      const double l = samplingSeconds(model, maxres, Sampler::Lattice, threads);
      kd.push_back(k / embree);
      lattice.push_back(l / embree);
      embreeSum += embree;
      kdSum += k;
      latticeSum += l;
    }
    std::printf(
        "  %2u threads: kd-tree %s, lattice %s (mean s: Embree %.4f, kd-tree %.4f, "
        "lattice %.4f)\n",
        threads, spread(kd).c_str(), spread(lattice).c_str(), embreeSum / rounds, kdSum / rounds,
        latticeSum / rounds);
  }
  std::vector<double> whole;
  for (int r = 0; r < rounds; ++r) {
    const Clock::time_point t0 = Clock::now();
    scene.forwardPass(maxres);
    const double embree = secondsBetween(t0, Clock::now());
    const QuietStdout silent;
    StderrTap quiet;
    const Clock::time_point t1 = Clock::now();
    {
      PolygonalMesh mesh(MeshTriangles(model, false), 0);
      IntersectionCube cube(&mesh, maxres);
      cube.computeIntersections(0);
      KdTree::shared().release();
      OctreeSettings settings;
      settings.maxDepth = depth;
      CPaintTree tree(&cube, settings);
    }
    whole.push_back(secondsBetween(t1, Clock::now()) / embree);
    quiet.finish();
  }
  std::printf("  whole construction (all threads, lattice) / the Embree pass: %s; load %s\n",
              spread(whole).c_str(), loadAverage().c_str());
#endif
}

Run measure(const Mesh& model, int depth, unsigned threads) {
  Run run;
  run.depth = depth;
  const uint32_t maxres = 1u << (depth + 2);

  // The triangles and the sampling, as start-up does them: the store straight from the
  // mesh's arrays, rasterised onto the grids.
  run.baseMB = memoryMB("VmRSS:");
  resetPeakMemory();
  const Clock::time_point kdStart = Clock::now();
  PolygonalMesh mesh(MeshTriangles(model, false), threads);
  run.seconds[kKdTree] = secondsBetween(kdStart, Clock::now());
  IntersectionCube cube(&mesh, maxres);
  {
    StderrTap quiet;
    const Clock::time_point t0 = Clock::now();
    cube.computeIntersections(threads);
    KdTree::shared().release();
    run.seconds[kSampling] = secondsBetween(t0, Clock::now());
    quiet.finish();
  }

  // The whole build, its phases timed by the build itself.
  OctreeSettings settings;
  settings.maxDepth = depth;
  StderrTap tap;
  const Clock::time_point buildStart = Clock::now();
  std::unique_ptr<CPaintTree> tree(new CPaintTree(&cube, settings));
  const Clock::time_point buildEnd = Clock::now();
  run.peakMB = memoryMB("VmHWM:");
  run.construction =
      run.seconds[kKdTree] + run.seconds[kSampling] + secondsBetween(buildStart, buildEnd);
  const std::string out = tap.finish();
  const BuildReport& report = tree->report();
  run.seconds[kSubdivision] = report.seconds[BuildReport::kSubdivision];
  run.seconds[kBoundary] = report.seconds[BuildReport::kBoundary];
  run.seconds[kBalancing] = report.seconds[BuildReport::kBalancing];
  run.seconds[kMerging] = report.seconds[BuildReport::kMerging];
  run.seconds[kTiles] = report.seconds[BuildReport::kTiles];

  // Leaves after each phase. The subdivision is deterministic: a second root gives
  // its count. Merging splits nothing, so balancing and merging leave the final tree.
  {
    StderrTap quiet;
    CHrdwTree gpu(depth);
    CPaintNode root(gpu.root(), 0, 0, 0, 0, &cube, depth);
    root.subdivide(0, 0, 0, settings.minCoverage);
    run.leaves[kSubdivision] = countLeaves(&root);
    quiet.finish();
  }
  run.leaves[kKdTree] = run.leaves[kSampling] = run.leaves[kSubdivision];
  run.leaves[kBoundary] = run.leaves[kBalancing] = run.leaves[kMerging] = run.leaves[kTiles] =
      countLeaves(tree->root());
  run.rounds[kKdTree] = run.rounds[kSampling] = run.rounds[kSubdivision] = run.rounds[kMerging] =
      run.rounds[kTiles] = 1;
  run.rounds[kBoundary] = int(report.passes.boundarySplits.size());
  run.rounds[kBalancing] = int(report.passes.balanceSplits.size());

  std::fprintf(stderr, "depth %d (maxres %u): %d leaves, %zu bytes of build output\n", depth,
               maxres, run.leaves[kMerging], out.size());
  tree.reset();
  measureRayPasses(run, maxres, model);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = 0;
  int first = 1;
  if (argc > 2 && std::string(argv[1]) == "--threads") {
    threads = unsigned(std::atoi(argv[2]));
    first = 3;
  }
  const std::string path = argc > first ? argv[first] : "models/knot.mesh";
  std::vector<int> depths;
  for (int a = first + 1; a < argc; ++a) depths.push_back(std::atoi(argv[a]));
  if (depths.empty()) depths = {6, 7, 8};

  {
    const QuietStdout silent;
    testsupport::ensureGlContext(64, 64, "bench_build");
    initCgPrograms();
    setCgPath("cg");
  }

  Mesh mesh(path);
  std::printf("mesh %s: %zu triangles, %u build threads (%u cores)\n\n", path.c_str(),
              size_t(mesh.triangleCount()),
              threads == 0 ? std::thread::hardware_concurrency() : threads,
              std::thread::hardware_concurrency());

  std::vector<Run> runs;
  for (int depth : depths) runs.push_back(measure(mesh, depth, threads));
  compareSamplers(mesh, depths.back(), 5);

  std::printf("%-12s", "phase");
  for (const Run& r : runs) std::printf("   depth %d: seconds   leaves rounds", r.depth);
  std::printf("\n");
  for (int p = 0; p < kPhases; ++p) {
    std::printf("%-12s", kPhaseNames[p]);
    for (const Run& r : runs)
      std::printf("   %16.4f %8d %6d", r.seconds[p], r.leaves[p], r.rounds[p]);
    std::printf("\n");
  }
  std::printf("\ngrowth from one depth to the next: time ratio / leaf ratio (1 = linear)\n");
  for (int p = 0; p < kPhases; ++p) {
    std::printf("%-12s", kPhaseNames[p]);
    for (size_t n = 1; n < runs.size(); ++n) {
      const double t = runs[n].seconds[p] / runs[n - 1].seconds[p];
      const double l = double(runs[n].leaves[p]) / runs[n - 1].leaves[p];
      std::printf("   %d->%d: time x%6.2f leaves x%5.2f (%.2f)", runs[n - 1].depth, runs[n].depth,
                  t, l, t / l);
    }
    if (runs.size() > 2) {
      const Run &a = runs.front(), &b = runs.back();
      const double t = b.seconds[p] / a.seconds[p], l = double(b.leaves[p]) / a.leaves[p];
      std::printf("   %d->%d: (%.2f)", a.depth, b.depth, t / l);
    }
    std::printf("\n");
  }

  std::printf(
      "\nconstruction (kd-tree, sampling and CPaintTree) against the passes over the sampling "
      "rays\n");
  for (const Run& r : runs) {
    std::printf(
        "depth %d: construction %.4f s, peak memory %.1f MB (%.1f MB before the build), "
        "kd-tree pass %.4f s (%.0f crossings, hash %016llx)",
        r.depth, r.construction, r.peakMB, r.baseMB, r.kdTreePass, r.crossings,
        static_cast<unsigned long long>(r.crossingHash));
    if (r.embreePass > 0) {
      std::printf(
          ", Embree pass %.4f s (%.0f crossings): construction x%.2f, sampling x%.2f, "
          "kd-tree x%.2f; Embree BVH %.4f s + forward pass %.4f s = %.4f s: construction x%.2f, "
          "kd-tree build x%.2f",
          r.embreePass, r.embreeCrossings, r.construction / r.embreePass,
          r.seconds[kSampling] / r.embreePass, r.kdTreePass / r.embreePass, r.embreeBuild,
          r.embreeForward, r.embreeBuild + r.embreeForward,
          r.construction / (r.embreeBuild + r.embreeForward), r.seconds[kKdTree] / r.embreeBuild);
    }
    std::printf("\n");
    double phases = 0;
    for (int p = 0; p < kPhases; ++p) phases += r.seconds[p];
    std::printf("         share:");
    for (int p = 0; p < kPhases; ++p)
      std::printf(" %s %.0f%%", kPhaseNames[p], 100.0 * r.seconds[p] / r.construction);
    std::printf(" (phases %.0f%% of the construction)\n", 100.0 * phases / r.construction);
  }
  return 0;
}
