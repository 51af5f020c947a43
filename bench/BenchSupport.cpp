/*
 * Runs a benchmark in child processes and times its cases as ratios to a reference frame. The
 * first process forks and re-executes itself per thread setting, and an environment variable tells
 * the children to measure instead of forking again. A child then builds its scene and hands its
 * steps to timeAgainstReference, which gathers times per round and reduces them to medians for the
 * table. A failed child is remembered in one flag that becomes the parent's exit status.
 */
#include "BenchSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "vantor/Errors/Errors.h"

namespace {

// Set in the runs that measure, so that they do not start runs of their own.
const char kRunMarker[] = "QUILTMAP_BENCH_RUN";
int g_RunsFailed = 0;

[[noreturn]] void usage(const char* name) {
  std::fprintf(stderr, "usage: %s [--mesh path] [--depth 1..15] [frames per case]\n", name);
  std::exit(1);
}

// Accepts a whole decimal number within the range and leaves `value` alone otherwise: "6x" stops
// at the x and is refused, as is empty text.
bool parseInt(const char* text, int low, int high, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  value = int(v);
  return true;
}

// Sorts its own copy, so the caller's rounds keep their order. An even count averages the middle
// two: 1, 2, 3, 10 gives 2.5. Needs at least one value.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Milliseconds per step over `count` steps after a few unmeasured ones.
double timeSteps(int count, const std::function<void()>& step) {
  for (int i = 0; i < 3; ++i) step();
  // Waits for the unmeasured steps, whose remaining work would otherwise count in the first timed
  // one.
  glFinish();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    step();
    glFinish();
  }
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / count;
}

}  // namespace

BenchArgs parseBenchArgs(int argc, char** argv, const char* name) {
  BenchArgs args;
  bool framesSeen = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mesh") == 0 && i + 1 < argc) {
      args.mesh = argv[++i];
    } else if (std::strcmp(argv[i], "--depth") == 0 && i + 1 < argc) {
      if (!parseInt(argv[++i], 1, 15, args.depth)) usage(name);
    } else if (!framesSeen && parseInt(argv[i], 1, 1000000, args.frames)) {
      framesSeen = true;
    } else {
      usage(name);
    }
  }
  return args;
}

bool runAtBothThreadCounts(char** argv) {
  if (std::getenv(kRunMarker) != nullptr) return false;
  for (const char* threads : {static_cast<const char*>(nullptr), "2"}) {
    // Writes out buffered text now, so that it precedes what the child prints.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("fork");
      g_RunsFailed = 1;
      return true;
    }
    if (pid == 0) {
      // Set after the fork, so the parent's environment stays as it was; execv passes the child's
      // on.
      setenv(kRunMarker, "1", 1);
      if (threads != nullptr) {
        setenv("LP_NUM_THREADS", threads, 1);
      } else {
        unsetenv("LP_NUM_THREADS");
      }
      execv("/proc/self/exe", argv);
      std::perror("execv /proc/self/exe");
      // Leaves without the parent's exit handlers; the non-zero status makes the parent count the
      // run as failed.
      _exit(127);
    }
    int status = 0;
    // A child ended by a signal has no exit status and also counts as failed. The next run still
    // starts.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      g_RunsFailed = 1;
  }
  return true;
}

int runsFailed() { return g_RunsFailed; }

std::string threadLabel() {
  const char* threads = std::getenv("LP_NUM_THREADS");
  if (threads != nullptr) return threads;
  return "default (" + std::to_string(std::thread::hardware_concurrency()) + " CPUs)";
}

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

void enterSourceDir() {
  if (chdir(QUILTMAP_SOURCE_DIR) != 0) {
    std::perror(QUILTMAP_SOURCE_DIR);
    std::exit(1);
  }
}

BenchScene buildScene(const BenchArgs& args) {
  BenchScene scene;
  try {
    scene.mesh = std::make_unique<Mesh>(args.mesh);
    scene.mesh->uploadBuffers(false);
    OctreeSettings settings;
    settings.maxDepth = args.depth;
    // Depth 6 gives a ray grid of 1 << 8 = 256.
    scene.built =
        buildSurfaceOctree(scene.mesh->polygonList(false), 1u << (args.depth + 2), settings);
  } catch (const Vantor::Errors::Fatal& e) {
    std::fprintf(stderr, "%s\n", e.message());
    std::exit(1);
  }
  return scene;
}

void printSceneLine(const BenchArgs& args, const BenchScene& scene) {
  const int w = scene.built->tree->tileManager().resolution();
  std::printf("\n%s: %d triangles, depth %d, tile map %d x %d; llvmpipe threads %s\n",
              args.mesh.c_str(), int(scene.mesh->triangleCount()), args.depth, w, w,
              threadLabel().c_str());
}

GLuint referenceTexture(int w) {
  std::vector<unsigned char> texels(size_t(w) * size_t(w) * 4);
  // The cast keeps the low byte, so the pattern is the same in every run: 0, 37, 74, 111, and 7 *
  // 37 = 259 becomes 3.
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<unsigned char>(i * 37);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, w, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

std::vector<BenchResult> timeAgainstReference(const std::function<void()>& reference,
                                              const std::vector<BenchCase>& cases, int frames,
                                              int rounds) {
  // The division rounds down: 300 frames in 7 rounds make 42 steps each, 294 in all. Fewer frames
  // than rounds still give one step per round.
  const int perRound = std::max(1, frames / rounds);
  std::vector<double> referenceMs;
  std::vector<std::vector<double>> caseMs(cases.size()), ratios(cases.size());
  for (int r = 0; r < rounds; ++r) {
    const double ref = timeSteps(perRound, reference);
    referenceMs.push_back(ref);
    for (size_t c = 0; c < cases.size(); ++c) {
      const double ms = timeSteps(perRound, cases[c].step);
      caseMs[c].push_back(ms);
      // Dividing within the round cancels a slowdown that hits both: 6 ms over 3 ms and 12 ms over
      // 6 ms are both 2. The median is later taken over these ratios, so it can differ from the
      // ratio of the median times.
      ratios[c].push_back(ms / ref);
    }
  }
  std::vector<BenchResult> results;
  results.push_back(
      BenchResult{"reference frame (plain 2D texture)", median(referenceMs), 1.0, 1.0, 1.0});
  for (size_t c = 0; c < cases.size(); ++c) {
    const auto range = std::minmax_element(ratios[c].begin(), ratios[c].end());
    results.push_back(BenchResult{cases[c].name, median(caseMs[c]), median(ratios[c]), *range.first,
                                  *range.second});
  }
  return results;
}

// The name column pads to 40 characters but does not cut, so a longer name shifts its row.
void printResults(const std::vector<BenchResult>& results) {
  std::printf("%-40s %10s %8s %17s\n", "case", "ms", "ratio", "range of rounds");
  for (const BenchResult& r : results)
    std::printf("%-40s %10.3f %8.2f   %6.2f to %6.2f\n", r.name.c_str(), r.ms, r.ratio, r.ratioLow,
                r.ratioHigh);
}
