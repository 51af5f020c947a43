#pragma once
// The painted mesh as a textured model for the tools that read UV-mapped meshes: the
// surface cut into the pieces of the paint map (cutTriangle), each with the texture
// coordinates the fragment program's lookup gives its points, and the paint map the
// user sees as its texture.
#include <cstdint>
#include <vector>

#include "mesh/Mesh.h"
#include "painttree/CPaintTree.h"
#include "vantor/Image/Image.h"

struct TexturedModel {
  std::vector<float> positions;                // 3 per vertex, the model's own coordinates
  std::vector<float> normals;                  // 3 per vertex, unit, as drawn
  std::vector<float> uvs;                      // 2 per vertex: u right, v down from the first row
  std::vector<uint32_t> indices;               // 3 per triangle, the mesh's winding
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};  // the box of the positions
  // The paint map down to the lowest tile row, texels outside every tile filled from
  // the nearest tile texel up to kDilation texels away, and one more row whose first
  // texel is the grey of the surface outside every leaf.
  Vantor::Image::ImageRGB texture;
  int trianglesIn = 0;  // triangles of the mesh
  int pieces = 0;       // their pieces

  static constexpr int kDilation = 4;
};

// The textured model of `mesh` (as drawn: with smoothNormals its vertex normals, else
// its face normals) on the octree, tiles and paint the user sees of `tree` (the build
// done). Throws the Fatal of TileManager::tileNfo for a master without record.
TexturedModel texturedModel(const Mesh& mesh, CPaintTree& tree, bool smoothNormals);
