// The whole export run of a model against what a user of Embree does with the same
// model: the run is `quiltmap MESH --export FILE` as a process of its own (loading, the
// kd-tree, the sampling, the construction and the export, on every core); the
// reference loads the same file through the same reader, builds Embree's BVH and casts
// one forward ray per sampling ray of the depth's grids, gathering every crossing, on
// one thread. The rounds alternate the two, the first round starting with the run and
// the next with the reference. Prints every round, the median and range of the run's
// seconds over the reference's and of both sides, the run's peak resident memory (its
// largest process) and the machine's load average before and after.
//
// Usage: bench_export [--rounds N] [--depth D] MESH
// (default 5 rounds at depth 8). Needs QUILTMAP_BINARY (the program) and Embree.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "EmbreeScene.h"
#include "mesh/Mesh.h"
#include "mesh/MeshTriangles.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

struct RunFigures {
  double seconds = 0;
  double peakMB = 0;
};

// quiltmap MESH --depth D --export FILE, its output thrown away.
RunFigures exportRun(const std::string& mesh, int depth, const std::string& file) {
  const std::string depthText = std::to_string(depth);
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execl(QUILTMAP_BINARY, QUILTMAP_BINARY, mesh.c_str(), "--depth", depthText.c_str(), "--export",
          file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  RunFigures f;
  f.seconds = secondsSince(start);
  f.peakMB = double(usage.ru_maxrss) / 1024.0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the export run failed (status %d)\n", status);
    std::exit(1);
  }
  return f;
}

struct ReferenceFigures {
  double load = 0, bvh = 0, pass = 0, crossings = 0;
  double total() const { return load + bvh + pass; }
};

// Load, BVH and one forward pass over the 3 (maxres + 1)^2 sampling rays.
ReferenceFigures reference(const std::string& path, int depth) {
  ReferenceFigures f;
  Clock::time_point t = Clock::now();
  const Mesh mesh(path);
  f.load = secondsSince(t);
  t = Clock::now();
  EmbreeScene scene{MeshTriangles(mesh, false)};
  f.bvh = secondsSince(t);
  t = Clock::now();
  f.crossings = scene.forwardPass(4u << depth);
  f.pass = secondsSince(t);
  return f;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 == 1 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

void printSpread(const char* what, const std::vector<double>& v, const char* unit) {
  std::printf("%-34s median %8.3f%s, range %.3f to %.3f\n", what, median(v), unit,
              *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5, depth = 8;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--depth") == 0 && i + 1 < argc) {
      depth = std::atoi(argv[++i]);
    } else {
      path = argv[i];
    }
  }
  if (path.empty() || rounds < 1) {
    std::fprintf(stderr, "usage: bench_export [--rounds N] [--depth D] MESH\n");
    return 2;
  }
  const std::string file = "/tmp/bench_export_" + std::to_string(getpid()) + ".ply";
  std::printf("mesh %s, depth %d, %d rounds, %ld cores; load average before: %s\n", path.c_str(),
              depth, rounds, sysconf(_SC_NPROCESSORS_ONLN), loadAverage().c_str());
  std::vector<double> runs, refs, ratios, peaks;
  for (int r = 0; r < rounds; ++r) {
    RunFigures run;
    ReferenceFigures ref;
    if (r % 2 == 0) {
      run = exportRun(path, depth, file);
      ref = reference(path, depth);
    } else {
      ref = reference(path, depth);
      run = exportRun(path, depth, file);
    }
    std::printf(
        "round %d: export run %.3f s (peak %.0f MB); reference %.3f s (load %.3f, BVH %.3f, "
        "pass %.3f, %.0f crossings): x%.2f\n",
        r + 1, run.seconds, run.peakMB, ref.total(), ref.load, ref.bvh, ref.pass, ref.crossings,
        run.seconds / ref.total());
    std::fflush(stdout);
    runs.push_back(run.seconds);
    refs.push_back(ref.total());
    ratios.push_back(run.seconds / ref.total());
    peaks.push_back(run.peakMB);
  }
  std::remove(file.c_str());
  printSpread("export run / reference", ratios, "x");
  printSpread("export run", runs, " s");
  printSpread("reference (load + BVH + pass)", refs, " s");
  printSpread("export run peak memory", peaks, " MB");
  std::printf("load average after: %s\n", loadAverage().c_str());
  return 0;
}
