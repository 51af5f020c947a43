// quiltmap-reader FORMAT PATH MEMORY: reads one mesh file with the reader of FORMAT
// ("3ds", "mesh" or "assimp"), in at most MEMORY bytes of address space, and writes
// the answer of mesh/ReaderProtocol.h on standard
// output. Started by the program (MeshReader), never by hand: whatever a damaged
// file does to a reader happens in this process only. Exit status 0 after an answer
// (the arrays or the reader's message), 2 for a wrong command line and
// ReaderProtocol::kOutOfMemoryStatus when an allocation failed.

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "mesh/MeshFiles.h"
#include "mesh/ReaderProtocol.h"
#include "vantor/Errors/Errors.h"

namespace {

// The address space of this process, before anything is read; not in a sanitizer
// build, whose shadow memory cannot live under the bound (the program bounds the
// sanitizer's allocations instead).
void boundAddressSpace(unsigned long long bytes) {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  if (bytes == 0) return;
  const rlimit limit{bytes, bytes};
  setrlimit(RLIMIT_AS, &limit);
#else
  (void)bytes;
#endif
}

bool writeAll(const std::string& bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = write(1, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s 3ds|mesh|assimp PATH MEMORY (started by quiltmap)\n", argv[0]);
    return 2;
  }
  const std::string format = argv[1];
  const char* path = argv[2];
  boundAddressSpace(std::strtoull(argv[3], nullptr, 10));
  std::string answer;
  try {
    Vantor::Memory::Array<MeshVertex> vertices;
    Vantor::Memory::Array<MeshTriangle> triangles;
    MeshMaterials materials;
    bool known = false;
    for (MeshFileFormat f :
         {MeshFileFormat::ThreeDs, MeshFileFormat::Mesh, MeshFileFormat::Assimp}) {
      if (format != ReaderProtocol::formatName(f)) continue;
      readMeshFile(f, path, vertices, triangles, materials);
      known = true;
    }
    if (!known) {
      std::fprintf(stderr, "%s: unknown format '%s'\n", argv[0], argv[1]);
      return 2;
    }
    answer = ReaderProtocol::encodeMesh(vertices, triangles, materials);
  } catch (const Vantor::Errors::Fatal& e) {
    answer = ReaderProtocol::encodeError(e.message());
  } catch (const std::bad_alloc&) {
    return ReaderProtocol::kOutOfMemoryStatus;
  }
  return writeAll(answer) ? 0 : 1;
}
