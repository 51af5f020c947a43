// Load time of mesh files: one pair of benchmarks per file named on the command line
// (bench_mesh_load [benchmark flags] FILE...), the format by the file's extension.
// "in-process/FILE" runs the format's reader in this process, the reference;
// "reader/FILE" reads it the way the program does, through the reader program in its
// own process, with the answer checked. Run with --benchmark_repetitions=N
// --benchmark_enable_random_interleaving=true for alternating rounds; the machine's
// load is printed first. The readers' console lines go to standard error.

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "mesh/MeshFormat_3ds.h"
#include "mesh/MeshFormat_assimp.h"
#include "mesh/MeshFormat_mesh.h"
#include "mesh/MeshReader.h"

namespace {

MeshFileFormat formatOf(const std::string& path) {
  std::string extension = path.substr(path.find_last_of('.') + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == "3ds") return MeshFileFormat::ThreeDs;
  if (extension == "mesh") return MeshFileFormat::Mesh;
  return MeshFileFormat::Assimp;
}

void readInProcess(MeshFileFormat format, const std::string& path,
                   Vantor::Memory::Array<MeshVertex>& vertices,
                   Vantor::Memory::Array<MeshTriangle>& triangles) {
  if (format == MeshFileFormat::ThreeDs) {
    MeshFormat_3ds::load(path.c_str(), vertices, triangles);
  } else if (format == MeshFileFormat::Assimp) {
    MeshFormat_assimp::load(path.c_str(), vertices, triangles);
  } else {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    MeshFormat_mesh::load(file.get(), path.c_str(), vertices, triangles);
  }
}

void inProcess(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    Vantor::Memory::Array<MeshVertex> vertices;
    Vantor::Memory::Array<MeshTriangle> triangles;
    readInProcess(formatOf(path), path, vertices, triangles);
    benchmark::DoNotOptimize(triangles.size());
  }
}

void throughReader(benchmark::State& state, const std::string& path) {
  const MeshReader reader;
  for (auto _ : state) {
    Vantor::Memory::Array<MeshVertex> vertices;
    Vantor::Memory::Array<MeshTriangle> triangles;
    reader.read(formatOf(path), path, vertices, triangles);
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
