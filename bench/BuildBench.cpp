// Times the phases of the octree build on one mesh at depths 6, 7 and 8 (maxres
// 1 << (depth + 2)): the ray sampling, the subdivision, boundary splitting, balancing
// and merging, with the leaves each phase leaves behind, and how each phase's time
// grows from one depth to the next against the growth of its leaves.
//
// The leaf passes run inside the CPaintTree constructor, so their times come from
// the moments the constructor writes its pass headers: standard error goes through a
// pipe whose reader thread stamps every chunk as it arrives. The subdivision is also
// run alone on a second root for its leaf count. The passes walk every leaf of the
// tree once per round, so their leaves are those of the finished tree (merging splits
// nothing, and balancing splits few), and their rounds are counted.
//
// Usage: bench_build [mesh file] [depths...]   (default models/knot.mesh 6 7 8).
// Needs a display (a freeglut window), run from the repository root (paint.cg, cg/).

#include <GL/freeglut.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gputree/CgPrograms.h"
#include "mesh/Mesh.h"
#include "octree/CPaintNode.h"
#include "octree/IntersectionCube.h"
#include "octree/PolygonalMesh.h"
#include "painttree/CPaintTree.h"
#include "tests/support/GlContext.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Standard error through a pipe; every chunk read is stamped with its arrival time.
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
        const Clock::time_point now = Clock::now();
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Text.append(buffer, size_t(n));
        m_Stamps.resize(m_Text.size(), now);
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

  // Arrival time of the first byte of `marker` at or after `from`; sets `at`.
  Clock::time_point when(const std::string& marker, size_t& at) const {
    at = m_Text.find(marker, at);
    if (at == std::string::npos) {
      std::fprintf(stderr, "bench_build: no \"%s\" in the build output\n", marker.c_str());
      std::exit(1);
    }
    return m_Stamps[at];
  }

 private:
  int m_Pipe[2] = {-1, -1};
  int m_Saved = -1;
  std::thread m_Reader;
  std::mutex m_Mutex;
  std::string m_Text;
  std::vector<Clock::time_point> m_Stamps;
};

int countLeaves(CPaintNode* root) {
  std::vector<LeafRef> leaves;
  root->collectLeaves(leaves);
  return int(leaves.size());
}

enum Phase { kSampling, kSubdivision, kBoundary, kBalancing, kMerging, kPhases };
const char* const kPhaseNames[kPhases] = {"sampling", "subdivision", "boundary", "balancing",
                                          "merging"};

struct Run {
  int depth = 0;
  double seconds[kPhases] = {};
  int leaves[kPhases] = {};
  int rounds[kPhases] = {};
};

// The rounds of the pass whose first line is `header`: its "splits)" lines.
int roundsOf(const std::string& out, const std::string& header) {
  size_t at = out.find(header);
  const size_t end = out.find("done.\n", at);
  int rounds = 0;
  while ((at = out.find(" splits)\n", at + 1)) < end) ++rounds;
  return rounds;
}

Run measure(const std::vector<CPolygon>& polygons, int depth) {
  Run run;
  run.depth = depth;
  const uint32_t maxres = 1u << (depth + 2);

  // Sampling.
  PolygonalMesh mesh(polygons);
  IntersectionCube cube(&mesh, maxres);
  {
    StderrTap quiet;
    const Clock::time_point t0 = Clock::now();
    cube.computeIntersections();
    run.seconds[kSampling] = secondsBetween(t0, Clock::now());
    quiet.finish();
  }

  // The whole build, its phases told apart by the pass headers.
  OctreeSettings settings;
  settings.maxDepth = depth;
  g_FoldoverCount = 0;
  StderrTap tap;
  std::unique_ptr<CPaintTree> tree(new CPaintTree(&cube, settings));
  const std::string out = tap.finish();
  size_t at = 0;
  const Clock::time_point subdivideStart = tap.when("Building octree", at);
  const Clock::time_point subdivideEnd = tap.when("done.\n", at);
  const Clock::time_point boundaryStart = tap.when("spliting (boundary) ...\n", at);
  const Clock::time_point balanceStart = tap.when("spliting ...\n", at);
  const Clock::time_point mergeStart = tap.when("leaves ... ", at);
  const Clock::time_point mergeEnd = tap.when("] done.\n", at);
  run.seconds[kSubdivision] = secondsBetween(subdivideStart, subdivideEnd);
  run.seconds[kBoundary] = secondsBetween(boundaryStart, balanceStart);
  run.seconds[kBalancing] = secondsBetween(balanceStart, mergeStart);
  run.seconds[kMerging] = secondsBetween(mergeStart, mergeEnd);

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
  run.leaves[kSampling] = run.leaves[kSubdivision];
  run.leaves[kBoundary] = run.leaves[kBalancing] = run.leaves[kMerging] = countLeaves(tree->root());
  run.rounds[kSampling] = run.rounds[kSubdivision] = run.rounds[kMerging] = 1;
  run.rounds[kBoundary] = roundsOf(out, "spliting (boundary) ...\n");
  run.rounds[kBalancing] = roundsOf(out, "spliting ...\n");

  std::fprintf(stderr, "depth %d (maxres %u): %d leaves, %zu bytes of build output\n", depth,
               maxres, run.leaves[kMerging], out.size());
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "models/knot.mesh";
  std::vector<int> depths;
  for (int a = 2; a < argc; ++a) depths.push_back(std::atoi(argv[a]));
  if (depths.empty()) depths = {6, 7, 8};

  {
    std::fflush(stdout);
    const int saved = dup(1);
    if (freopen("/dev/null", "w", stdout) == nullptr) return 1;
    testsupport::ensureGlContext(64, 64, "bench_build");
    initCgPrograms();
    setCgPath("cg");
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
  }

  Mesh mesh(path);
  const std::vector<CPolygon> polygons = mesh.polygonList(false);
  std::printf("mesh %s: %zu triangles\n\n", path.c_str(), polygons.size());

  std::vector<Run> runs;
  for (int depth : depths) runs.push_back(measure(polygons, depth));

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
    std::printf("\n");
  }
  return 0;
}
