#include "mesh/MeshReader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mesh/ReaderProcess.h"
#include "mesh/ReaderProtocol.h"
#include "vantor/Errors/Errors.h"

namespace {

// Triangles (and points) an Open Asset Import file may answer per byte of the file:
// its nodes may place one mesh many times, but not without bound.
constexpr uint64_t kAssimpPerByte = 64;

// What a file of `bytes` bytes can hold: a .mesh point is 32 bytes and a triangle 6
// after the 12 bytes of the sizes and counts; a .3ds point is 12 bytes and a face 8.
ReaderProtocol::Capacity capacity(MeshFileFormat format, uint64_t bytes) {
  switch (format) {
    case MeshFileFormat::Mesh:
      return bytes < 12 ? ReaderProtocol::Capacity{0, 0}
                        : ReaderProtocol::Capacity{(bytes - 12) / 32, (bytes - 12) / 6};
    case MeshFileFormat::ThreeDs: return {bytes / 12, bytes / 8};
    case MeshFileFormat::Assimp: break;
  }
  return {kAssimpPerByte * bytes, kAssimpPerByte * bytes};
}

std::string folderOfExecutable() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  const std::string path(buffer, static_cast<size_t>(n));
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

[[noreturn]] void damaged(const std::string& path, const std::string& what) {
  Vantor::Errors::fatal("[Mesh::Mesh] %s is damaged (%s)", path.c_str(), what.c_str());
}

// The exit status of a reader that its sanitizer ended (a sanitizer build only).
constexpr int kSanitizerStatus = 86;

// The reader bounds its own address space (setrlimit at its start), except in a
// sanitizer build, where the sanitizer's shadow cannot live under RLIMIT_AS: there the
// sanitizer bounds the reader's resident size and its largest allocation.
std::vector<std::string> sanitizerEnvironment(uint64_t memoryBytes) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#if defined(__SANITIZE_ADDRESS__)
  const std::string variable = "ASAN_OPTIONS";
#else
  const std::string variable = "TSAN_OPTIONS";
#endif
  const char* given = std::getenv(variable.c_str());
  std::string options = given != nullptr && *given != '\0' ? std::string(given) + ":" : "";
  const std::string mb = std::to_string(memoryBytes >> 20);
  options += "hard_rss_limit_mb=" + mb + ":malloc_limit_mb=" + mb +
             ":allocator_may_return_null=1:exitcode=" + std::to_string(kSanitizerStatus);
  return {variable + "=" + options};
#else
  (void)memoryBytes;
  return {};
#endif
}

std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", s);
  return text;
}

}  // namespace

uint64_t ReaderLimits::defaultMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return uint64_t{4} << 30;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 2;
}

MeshReader::MeshReader(const ReaderLimits& limits)
    : MeshReader(folderOfExecutable() + "/" + kProgramName, limits) {}

MeshReader::MeshReader(std::string executable, const ReaderLimits& limits)
    : m_Executable(std::move(executable)), m_Limits(limits) {}

void MeshReader::read(MeshFileFormat format, const std::string& path,
                      Vantor::Memory::Array<MeshVertex>& vertices,
                      Vantor::Memory::Array<MeshTriangle>& triangles,
                      MeshMaterials& materials) const {
  // What the file can hold bounds the answer before it arrives; a file that cannot
  // be looked at holds nothing (the reader then says why it cannot open it).
  struct stat info {};
  const uint64_t bytes =
      stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? uint64_t(info.st_size) : 0;
  const ReaderProtocol::Capacity most = capacity(format, bytes);
  ReaderProcess::Limits limits;
  limits.seconds = m_Limits.seconds;
  const uint64_t answerBytes = ReaderProtocol::meshAnswerBytes(most.vertices, most.triangles);
  // An error answer is a message; it may be longer than an empty file's mesh.
  limits.maxAnswerBytes = static_cast<size_t>(std::max<uint64_t>(answerBytes, 1 << 16));

  const ReaderProcess::Result r =
      ReaderProcess::run({m_Executable, ReaderProtocol::formatName(format), path,
                          std::to_string(m_Limits.memoryBytes)},
                         sanitizerEnvironment(m_Limits.memoryBytes), limits);
  switch (r.end) {
    case ReaderProcess::End::NotStarted:
      Vantor::Errors::fatal("[Mesh::Mesh] cannot start the mesh reader %s: %s",
                            m_Executable.c_str(), std::strerror(r.code));
    case ReaderProcess::End::TimedOut:
      damaged(path, "the reader gave no answer within " + seconds(m_Limits.seconds) + " s");
    case ReaderProcess::End::TooLong:
      damaged(path, "the reader answered more than its file can hold");
    case ReaderProcess::End::Signalled:
      damaged(path, "the reader stopped: " + ReaderProcess::signalName(r.code));
    case ReaderProcess::End::Exited: break;
  }
  if (r.code == ReaderProtocol::kOutOfMemoryStatus) {
    damaged(path, "the reader ran out of memory (" + std::to_string(m_Limits.memoryBytes >> 20) +
                      " MiB)");
  }
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  if (r.code == kSanitizerStatus) {
    damaged(path,
            "the reader stopped: its sanitizer ended it (a memory fault, or its memory "
            "limit of " +
                std::to_string(m_Limits.memoryBytes >> 20) + " MiB)");
  }
#endif
  if (r.code != 0) damaged(path, "the reader ended with status " + std::to_string(r.code));

  const ReaderProtocol::Decoded d =
      ReaderProtocol::decode(r.answer, most, vertices, triangles, materials);
  if (d.kind == ReaderProtocol::Decoded::Kind::Error) Vantor::Errors::fatal("%s", d.text.c_str());
  if (d.kind == ReaderProtocol::Decoded::Kind::Bad) damaged(path, d.text);
  std::fprintf(stderr, " (%d points, %d triangles) ", vertices.size(), triangles.size());
}
