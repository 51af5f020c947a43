#pragma once
// What the GL benchmarks share: their command line (a mesh, an octree depth, frames
// per case), the run at both llvmpipe thread counts, the reference texture and the
// timing of cases against the reference frame in alternating rounds.

#include <GL/gl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mesh/Mesh.h"
#include "painttree/SurfaceOctree.h"

struct BenchArgs {
  std::string mesh = "models/knot.mesh";  // relative to the repository root
  int depth = 6;
  int frames = 300;  // per case, split over the rounds
};

// Reads `[--mesh path] [--depth d] [frames]` after the program name. A bad argument
// prints "usage: <name> [--mesh path] [--depth 1..15] [frames per case]" on standard
// error and ends the process with status 1.
BenchArgs parseBenchArgs(int argc, char** argv, const char* name);

// Runs the benchmark twice, each time as a fresh process of the same program and
// arguments: once with llvmpipe's own thread count (LP_NUM_THREADS unset), once with
// LP_NUM_THREADS=2 (the driver reads it when the context is made). Returns false in
// those runs, which go on and measure; returns true in the first process once both
// have ended, which should then exit with runsFailed() as its status.
bool runAtBothThreadCounts(char** argv);
// Non-zero when a run of runAtBothThreadCounts failed.
int runsFailed();
// "default (N CPUs)" or the value of LP_NUM_THREADS, for the headings.
std::string threadLabel();
// The machine's load averages over 1, 5 and 15 minutes, "0.52 0.61 0.70".
std::string loadAverage();

// Changes into the repository root (paint.cg, cg/, models/); ends with status 1 when
// it cannot.
void enterSourceDir();

// The mesh of `args` with its GPU copy (face normals) and the octree built on it at
// `args.depth` with a ray grid of 2^(depth + 2), as start-up builds it with --depth. Needs the GL
// context and the GPU programs' set-up; a failure is the build's Fatal, printed, and exit status 1.
struct BenchScene {
  std::unique_ptr<Mesh> mesh;
  std::unique_ptr<SurfaceOctree> built;
};
BenchScene buildScene(const BenchArgs& args);
// One line naming the mesh, its triangles, the depth, the tile map and the threads.
void printSceneLine(const BenchArgs& args, const BenchScene& scene);

// A w x w RGBA8 texture of some colours, linear filtering, for the reference frame.
GLuint referenceTexture(int w);

// One timed case: its name and one frame (or pass) of it.
struct BenchCase {
  std::string name;
  std::function<void()> step;
};

// Milliseconds of one step of each case and the ratio to the reference step.
struct BenchResult {
  std::string name;
  double ms = 0;                                  // median over the rounds
  double ratio = 0, ratioLow = 0, ratioHigh = 0;  // median, least and largest
};

// Times `reference` and every case in `cases` in `rounds` alternating rounds of
// frames / rounds steps each (glFinish after every step, a few unmeasured steps before
// each round), so that a slower or faster moment of a shared machine falls on all of
// them alike. The ratio of a round is the case's time over the reference's in the
// same round. The first result is the reference itself.
std::vector<BenchResult> timeAgainstReference(const std::function<void()>& reference,
                                              const std::vector<BenchCase>& cases, int frames,
                                              int rounds = 7);

// Prints the results as a table: case, ms, ratio (median) and its range over rounds.
void printResults(const std::vector<BenchResult>& results);
