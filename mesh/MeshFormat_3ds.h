#pragma once
// Reader of .3ds files through lib3ds: the triangles and points of all meshes of
// the file, in list order, with per-corner face normals computed by lib3ds.

#include "mesh/MeshRecords.h"
#include "vantor/Memory/Array.h"

class MeshFormat_3ds {
 public:
  // Reads `path` into the two empty arrays. Point positions are taken as stored
  // (no mesh matrix); a vertex gets the corner normal of the last face corner that
  // references it ((0, 0, 0) when none does) and its mesh's texel, or (0, 0) when
  // the mesh has none for it. Throws Vantor::Errors::Fatal when lib3ds cannot read
  // the file ("[Mesh::load3DS] Cannot open file <path>"), when a face references a
  // point its mesh does not have, when the points do not fit in the arrays and when
  // the file holds no triangle. Writes " (<points> points, <faces> triangles) " on
  // standard error after a good read.
  static void load(const char* path, Vantor::Memory::Array<MeshVertex>& vertices,
                   Vantor::Memory::Array<MeshTriangle>& triangles);
};
