#pragma once
// The painted mesh as a textured model for the tools that read UV-mapped meshes: the
// surface cut into the pieces of the paint map (cutTriangle), each with the texture
// coordinates the fragment program's lookup gives its points, and the paint map the
// user sees as its texture.
#include <cstdint>
#include <string>
#include <vector>

#include "app/commands/PaintBake.h"
#include "mesh/Mesh.h"
#include "painttree/CPaintTree.h"
#include "vantor/Image/Image.h"

struct TexturedModel {
  std::vector<float> positions;                // 3 per vertex, the model's own coordinates
  std::vector<float> normals;                  // 3 per vertex, unit, as drawn
  std::vector<float> uvs;                      // 2 per vertex: u right, v down from the first row
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};  // the box of the positions
  // The triangles of one material and its texture. The atlas model has one part: the
  // paint map down to the lowest tile row, texels outside every tile filled from the
  // nearest tile texel up to kDilation texels away, and one more row whose first
  // texel is the grey of the surface outside every leaf.
  struct Part {
    std::string material;           // "" for the paint of the atlas or of one surface
    std::vector<uint32_t> indices;  // 3 per triangle, the mesh's winding
    Vantor::Image::ImageRGB texture;
  };
  std::vector<Part> parts;
  int trianglesIn = 0;  // triangles of the mesh
  int pieces = 0;       // their pieces (the atlas model)

  static constexpr int kDilation = 4;

  // Triangles of all parts.
  size_t triangleCount() const;
};

// The textured model of `mesh` (as drawn: with smoothNormals its vertex normals, else
// its face normals) on the octree, tiles and paint the user sees of `tree` (the build
// done). Throws the Fatal of TileManager::tileNfo for a master without record.
TexturedModel texturedModel(const Mesh& mesh, CPaintTree& tree, bool smoothNormals);

// The model in its own topology and texture coordinates with the textures of `baked`
// (bakePaint, one per material of `mesh`, in its order; their images move into the
// model): one part per material that has triangles, the
// vertices as drawn (with smoothNormals the mesh's, else three per triangle with its
// face normal), v turned to run down from the image's first row.
TexturedModel bakedModel(const Mesh& mesh, std::vector<BakedTexture>&& baked, bool smoothNormals);

// The model in its own topology and texture coordinates with the textures of `baked`
// (bakePaint, one per material of `mesh`, in its order; their images move into the
// model): one part per material that has triangles, the
// vertices as drawn (with smoothNormals the mesh's, else three per triangle with its
// face normal), v turned to run down from the image's first row.
TexturedModel bakedModel(const Mesh& mesh, std::vector<BakedTexture>&& baked, bool smoothNormals);
