#pragma once
// Reader of the formats of the Open Asset Import Library (OBJ, PLY, STL, glTF 2.0,
// OFF and the others it knows): all triangles of the scene in one mesh.

#include <string>

#include "mesh/MeshRecords.h"
#include "vantor/Memory/Array.h"

class MeshFormat_assimp {
 public:
  // Whether the library reads files with this extension (lower case, without the dot).
  static bool readsExtension(const std::string& extension);

  // Reads `path` into the two empty arrays: polygons triangulated, identical vertices
  // joined, every mesh of the scene placed by the transforms of the nodes that hold it
  // (a mesh held by two nodes appears twice), points and lines left out. Positions are
  // taken as placed (no normalisation); a vertex without a normal in the file gets the
  // smoothed normal of its faces; texture coordinates are the first set, or (0, 0).
  // A file that starts with "ply" is checked first (PlyHeaderCheck), a .gltf or .glb
  // file too (GltfCheck). Throws
  // Vantor::Errors::Fatal "[Mesh::loadAssimp] Cannot read <path>: <the
  // library's reason>" when the library refuses the file, and "[Mesh::loadAssimp]
  // <path> holds no triangles" when the scene has none.
  static void load(const char* path, Vantor::Memory::Array<MeshVertex>& vertices,
                   Vantor::Memory::Array<MeshTriangle>& triangles, MeshMaterials& materials);
};
