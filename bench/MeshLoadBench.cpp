// Load time of mesh files: one pair of benchmarks per file named on the command line
// (bench_mesh_load [benchmark flags] FILE...), the format by the file's extension.
// "in-process/FILE" runs the format's reader in this process, the reference;
// "reader/FILE" reads it the way the program does, through the reader program in its
// own process, with the answer checked. Run with --benchmark_repetitions=N
// --benchmark_enable_random_interleaving=true for alternating rounds; the machine's
// load is printed first. The readers' console lines go to standard error.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "mesh/MeshFiles.h"
#include "mesh/MeshReader.h"

namespace {

MeshFileFormat formatOf(const std::string& path) {
  MeshFileFormat format = MeshFileFormat::Assimp;
  meshFileFormat(path, format);
  return format;
}

void inProcess(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    Vantor::Memory::Array<MeshVertex> vertices;
    Vantor::Memory::Array<MeshTriangle> triangles;
    MeshMaterials materials;
    readMeshFile(formatOf(path), path.c_str(), vertices, triangles, materials);
    benchmark::DoNotOptimize(triangles.size());
  }
}

void throughReader(benchmark::State& state, const std::string& path) {
  const MeshReader reader;
  for (auto _ : state) {
    Vantor::Memory::Array<MeshVertex> vertices;
    Vantor::Memory::Array<MeshTriangle> triangles;
    MeshMaterials materials;
    reader.read(formatOf(path), path, vertices, triangles, materials);
    benchmark::DoNotOptimize(triangles.size());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::string load;
  std::getline(std::ifstream("/proc/loadavg"), load);
  std::printf("machine load (1, 5, 15 min): %s\n", load.c_str());
  for (int i = 1; i < argc; ++i) {
    const std::string path = argv[i];
    benchmark::RegisterBenchmark(("in-process/" + path).c_str(), inProcess, path)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("reader/" + path).c_str(), throughReader, path)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
