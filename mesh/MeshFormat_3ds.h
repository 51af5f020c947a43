#pragma once
// Reader of .3ds files through lib3ds: the triangles and points of all meshes of
// the file, in list order, with per-corner face normals computed by lib3ds.

#include "mesh/MeshRecords.h"
#include "vantor/Memory/Array.h"

class MeshFormat_3ds {
 public:
  // How long the lib3ds read may take before the file counts as damaged.
  static constexpr double kReaderLimitSeconds = 60.0;

  // Reads `path` into the two empty arrays. The file is checked first
  // (ThreeDsCheck); lib3ds then reads the checked bytes in a child process
  // (ChildProcessRead) that sends the points, faces and texels back, so a read that
  // crashes or hangs in lib3ds ends only the child. Point positions are taken as
  // stored (no mesh matrix); a vertex gets the corner normal of the last face corner
  // that references it ((0, 0, 0) when none does) and its mesh's texel, or (0, 0)
  // when the mesh has none for it. Throws Vantor::Errors::Fatal "[Mesh::load3DS] ..."
  // naming the file when it cannot be read ("Cannot open file <path>", also when
  // lib3ds refuses it), when it fails a check, when the points do not fit in the
  // arrays, when it holds no triangle, and "[Mesh::load3DS] file <path> is damaged
  // (the .3ds reader stopped: <why>)" when the child dies by a signal, ends without a
  // complete answer or runs longer than `limitSeconds`. Writes " (<points> points,
  // <faces> triangles) " on standard error after a good read.
  static void load(const char* path, Vantor::Memory::Array<MeshVertex>& vertices,
                   Vantor::Memory::Array<MeshTriangle>& triangles,
                   double limitSeconds = kReaderLimitSeconds);
};
