#pragma once
// Reader of .3ds files through lib3ds: the triangles and points of all meshes of
// the file, in list order, with per-corner face normals computed by lib3ds.

#include "mesh/MeshRecords.h"
#include "vantor/Memory/Array.h"

class MeshFormat_3ds {
 public:
  // Reads `path` into the two empty arrays, in this process: the file is checked first
  // (ThreeDsCheck), then lib3ds reads the checked bytes (the program runs this in the
  // reader process, MeshReader). Point positions are taken as stored (no mesh
  // matrix); a vertex gets the corner normal of the last face corner that references
  // it ((0, 0, 0) when none does) and its mesh's texel, or (0, 0) when the mesh has
  // none for it. Throws Vantor::Errors::Fatal "[Mesh::load3DS] ..." naming the file
  // when it cannot be read ("Cannot open file <path> (<why>)": the system's reason,
  // "the file is empty", "not a 3ds file: no main chunk", ...), when it fails a
  // check, when the points do not fit in the arrays and when it holds no triangle.
  static void load(const char* path, Vantor::Memory::Array<MeshVertex>& vertices,
                   Vantor::Memory::Array<MeshTriangle>& triangles, MeshMaterials& materials);
};
