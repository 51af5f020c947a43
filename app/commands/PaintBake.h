#pragma once
// The paint baked into the model's own texture coordinates, for a model that has them:
// one texture per material, each texel the paint the window shows at the surface point
// whose uv is the texel's centre.
#include <cstdint>
#include <string>
#include <vector>

#include "mesh/Mesh.h"
#include "painttree/CPaintTree.h"
#include "vantor/Image/Image.h"

struct BakedTexture {
  std::string material;  // "" for a model of one surface
  Vantor::Image::ImageRGB image;
  int64_t triangles = 0;     // triangles of the material (none: an unused material)
  int64_t written = 0;       // texels a triangle covers
  int64_t writtenTwice = 0;  // of those, the texels a later triangle wrote again
};

// Bakes the paint the user sees of `tree` into width x height textures of `mesh`: every
// triangle of material m is rasterised into texture m in uv space (u to the right, v
// up, so that image row 0 is v = 1; texel centres at half-integers, a texel on an edge
// shared by two triangles written once), each covered texel taking the paint at the
// matching surface point with the normal drawn there (the vertex normals with
// smoothNormals, else the face normal), sampled bilinearly as the window magnifies it;
// then the empty texels within `dilation` texels of covered ones are filled
// (dilateTexture). Where islands overlap the last triangle wins, and writtenTwice
// counts it. Throws Vantor::Errors::Fatal "<name>: the model has no texture coordinates
// to bake into; --export FILE.glb gives a textured model without them" when the mesh
// has none.
std::vector<BakedTexture> bakePaint(const Mesh& mesh, CPaintTree& tree, int width, int height,
                                    bool smoothNormals, int dilation, const std::string& name);

// The file of the baked texture of `material` for the output `file`: `file` itself for
// a model of one surface, else <file without extension>_<material>.png, the material's
// name with every byte but letters, digits, '-' and '_' as '_'.
std::string bakedFileName(const std::string& file, const std::string& material);
