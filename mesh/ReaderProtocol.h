#pragma once
// How the program and the mesh reader program (quiltmap-reader) speak. The command
// line: quiltmap-reader FORMAT PATH MEMORY, FORMAT one of formatName's words, MEMORY
// the reader's address space in bytes. The answer on the reader's standard output,
// versioned and checked:
//   "QMR2", then either
//   'M', u32 vertex count nv, u32 triangle count nt, nv vertex records (32 bytes
//        each, as MeshVertex), nt triangles (three u32 indices each), u32 flags (bit 0:
//        the file has texture coordinates), u32 material count nm, nm names (u32
//        length, the bytes), and when nm > 0 nt u32 material indices, or
//   'E', the message of the failure that ended the read (the rest of the answer).
// All numbers are in the machine's byte order: reader and program run on one machine.

#include <cstdint>
#include <string>

#include "mesh/MeshRecords.h"
#include "vantor/Memory/Array.h"

// The readers the reader program runs.
enum class MeshFileFormat { ThreeDs, Mesh, Assimp };

namespace ReaderProtocol {

// The word of the reader's command line for each format: "3ds", "mesh", "assimp".
const char* formatName(MeshFileFormat format);

// Exit status of a reader whose allocation failed; 0 after any answer.
constexpr int kOutOfMemoryStatus = 3;

// The answer for a read that gave these arrays and materials (names within
// MeshMaterials' bounds, one index per triangle or none).
std::string encodeMesh(const Vantor::Memory::Array<MeshVertex>& vertices,
                       const Vantor::Memory::Array<MeshTriangle>& triangles,
                       const MeshMaterials& materials = MeshMaterials());
// The answer for a read that failed with `message`.
std::string encodeError(const std::string& message);

// The most bytes of a mesh answer with these counts (materials at their bounds).
uint64_t meshAnswerBytes(uint64_t vertices, uint64_t triangles);

// The most a reader may answer for one file.
struct Capacity {
  uint64_t vertices;
  uint64_t triangles;
};

struct Decoded {
  enum class Kind { Mesh, Error, Bad } kind;
  std::string text;  // Error: the reader's message; Bad: what is wrong with the answer
};

// Checks `answer` and, for a mesh answer, fills the two empty arrays and `materials`.
// A mesh answer is Bad unless its counts are within `capacity`, it holds at least one
// triangle, its length is exactly that of its counts and materials, every index is
// below the vertex count, the materials are within MeshMaterials' bounds and every
// material index is below their count; the text then says what failed ("the reader
// answered 9 triangles, more than the 4 its file can hold"). Nothing is allocated for
// a Bad answer.
Decoded decode(const std::string& answer, const Capacity& capacity,
               Vantor::Memory::Array<MeshVertex>& vertices,
               Vantor::Memory::Array<MeshTriangle>& triangles, MeshMaterials& materials);

}  // namespace ReaderProtocol
