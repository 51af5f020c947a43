#pragma once
// The program's side of reading a mesh file: the reader program (quiltmap-reader,
// installed beside the program) reads the file in a process of its own, with a time
// limit, a memory limit and no display, and answers the arrays; this side checks the
// answer against what the file can hold before it keeps anything.

#include <cstdint>
#include <string>

#include "mesh/MeshRecords.h"
#include "mesh/ReaderProtocol.h"
#include "vantor/Memory/Array.h"

struct ReaderLimits {
  double seconds = 120.0;                       // option --reader-time
  uint64_t memoryBytes = defaultMemoryBytes();  // option --reader-memory (MiB there)

  // Half the machine's physical memory.
  static uint64_t defaultMemoryBytes();
};

class MeshReader {
 public:
  // The reader program beside the running program's executable.
  explicit MeshReader(const ReaderLimits& limits = ReaderLimits());
  // The reader program at `executable`.
  MeshReader(std::string executable, const ReaderLimits& limits);

  // Name of the reader program.
  static constexpr const char* kProgramName = "quiltmap-reader";

  // Reads `path` in `format` into the two empty arrays. The reader's own failures come
  // back as they are (for instance "[Mesh::load3DS] Cannot open file <path> (...)").
  // A reader that dies by a signal, runs out of time or memory, ends otherwise than
  // with a checked answer, or answers more points or triangles than the file's bytes
  // can hold (ReaderProtocol::decode) throws Vantor::Errors::Fatal "[Mesh::Mesh] <path>
  // is damaged (<what happened>)". Writes " (<points> points, <triangles> triangles) "
  // on standard error after a good read.
  void read(MeshFileFormat format, const std::string& path,
            Vantor::Memory::Array<MeshVertex>& vertices,
            Vantor::Memory::Array<MeshTriangle>& triangles, MeshMaterials& materials) const;

  const std::string& executable() const { return m_Executable; }

 private:
  std::string m_Executable;
  ReaderLimits m_Limits;
};
