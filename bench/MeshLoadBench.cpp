// Load time of .3ds files through the real loader: one benchmark per file named on
// the command line (bench_mesh_load [benchmark flags] model.3ds...). The loader's
// console line goes to standard error on every run; send it to /dev/null.

#include <benchmark/benchmark.h>

#include <string>

#include "mesh/MeshFormat_3ds.h"

namespace {

void loadFile(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    Vantor::Memory::Array<MeshVertex> vertices;
    Vantor::Memory::Array<MeshTriangle> triangles;
    MeshFormat_3ds::load(path.c_str(), vertices, triangles);
    benchmark::DoNotOptimize(triangles.size());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    const std::string path = argv[i];
    benchmark::RegisterBenchmark(("load/" + path).c_str(), loadFile, path)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
