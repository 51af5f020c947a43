#pragma once
// The painted mesh as a binary PLY file with one colour per vertex, for the tools
// that read meshes but not the paint map.

#include <array>
#include <cstdint>
#include <vector>

#include "app/commands/PaintBake.h"
#include "mesh/Mesh.h"
#include "painttree/CPaintTree.h"

using VertexColour = std::array<uint8_t, 3>;

// The colour of every vertex of `mesh` (one per vertex, in order) in `paint`, the
// paint the user sees read back (PaintMap::readPaint): for each triangle corner, the
// paint texel that the fragment program reads at the corner's position and normal
// (the vertex normal with smoothNormals, else the triangle's face normal), averaged
// over the corners that share the vertex. A vertex no corner finds stays (0, 0, 0).
// The corners are looked up on one thread per core, with a progress bar on standard
// error. Throws the Fatal of TileManager::tileNfo for a leaf without tile record.
std::vector<VertexColour> vertexColours(const Mesh& mesh, CPaintTree& tree,
                                        const Vantor::Memory::Array2D<Vantor::Math::Tuple4b>& paint,
                                        bool smoothNormals);

// Writes `fileName` as binary little-endian PLY: per vertex the position (unit-cube
// coordinates), the normal and the colour (`colours`, one per vertex of `mesh`), per
// triangle its three indices. The old file is replaced only by a complete new one.
// Throws Vantor::Errors::Fatal "Unable to save <fileName>" when it cannot be written.
void writeColouredPly(const char* fileName, const Mesh& mesh,
                      const std::vector<VertexColour>& colours);

// Keys E and G and option --export: the paint the user sees on g_Mesh, exported to
// `fileName` by its extension, in any case: .glb, .gltf and .obj as a textured model
// (TexturedModel; glTF with KHR_materials_unlit when `unlit`; with `baked`, the
// textures of writeBakedPaint, which it takes, the model in its own uvs and topology,
// bakedModel), with "[export] wrote
// <fileName> (<t> triangles in, <p> pieces, <n> triangles out, texture <w> x <h>) in
// <s> s" (baked: "(<t> triangles in their own uvs, <n> baked textures) in <s> s"), and
// anything else as PLY with vertex colours, with "[export] wrote <fileName> (<n>
// vertices, <m> triangles)", on standard error. Needs g_Mesh, g_PaintTree and the GL
// context; throws the Fatal of the read-back and of the writes.
void exportPaintedMesh(const char* fileName, bool unlit = false,
                       std::vector<BakedTexture>* baked = nullptr);

// Option --bake: the paint the user sees on g_Mesh baked into its texture coordinates
// at width x height (bakePaint, dilated by `dilation` texels) and written to `file` (one
// surface) or to bakedFileName(file, material) for each material that has triangles,
// each with "[bake]
// wrote <file> (<w> x <h>, <n> texels covered, <k> written twice)" on standard error.
// `name` names the model in the refusal of a model without texture coordinates. Needs
// g_Mesh, g_PaintTree and the GL context; throws the Fatal of bakePaint and of the
// writes. Returns the textures.
std::vector<BakedTexture> writeBakedPaint(const std::string& file, int width, int height,
                                          int dilation, const std::string& name);
