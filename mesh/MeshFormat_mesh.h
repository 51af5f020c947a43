#pragma once
// Reader of the .mesh format (little-endian):
//   u32 vertex record size (32), u32 vertex count nv, nv records of 8 float32
//   (position, normal, uv), u32 triangle count nt, nt triangles of 3 u16 indices.

#include <cstdio>

#include "mesh/MeshRecords.h"
#include "vantor/Memory/Array.h"

class MeshFormat_mesh {
 public:
  // Reads the whole of `file` (open for binary reading, at its start; not closed
  // here) into the two empty arrays, widening the indices to 32 bits. `path` names
  // the file in the messages. Throws Vantor::Errors::Fatal when the record size is
  // not 32 ("[MeshFormat_mesh::load] - vertex data size mismatch in file '<path>'"),
  // when the file ends early, when a count does not fit in the file, when an index
  // is not below the vertex count and when there is no triangle.
  static void load(std::FILE* file, const char* path, Vantor::Memory::Array<MeshVertex>& vertices,
                   Vantor::Memory::Array<MeshTriangle>& triangles, MeshMaterials& materials);
};
