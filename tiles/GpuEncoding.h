#pragma once
// The GPU encoding of the octree for the fragment lookup: three levels of 3D grids
// (Grid0 one brick, Grid1 and Grid2 pools of bricks) whose level depths minimise the
// memory, the two decoding tables of the face masks, the tile map and uv map
// textures, and their binding to the main fragment program.
//
// Grid texel of a cell of level g:
//   leaf:     (fid, u, v, 2^(dg - dL)) of the leaf's master, dL the leaf's cell depth
//   node:     (brick column, brick row, 0, 0) of its brick in grid g + 1
//   nothing:  (0, 0, 0, 0)
// Brick c of a grid with r bricks per row sits at texel (c / r, c mod r, 0) x edge.
// Each field is the low byte in grid g; when some field needs more than one byte (more
// than 65536 leaves, or more than 256 bricks a row), the wide encoding puts the high
// bytes, channel for channel, in the same texel of high grid g (GridgHi), and the
// uv map has 256 texels a row and as many rows as its leaves need.

#include <GL/gl.h>

#include <cstdint>
#include <vector>

#include "gputree/CHrdwTree.h"
#include "octree/CPaintNode.h"
#include "platform/cg/Cg.h"
#include "tiles/TileManager.h"
#include "tiles/TileSampling.h"
#include "vantor/GPUTex/Tex2D.h"
#include "vantor/GPUTex/Tex3D.h"
#include "vantor/Math/Tuple.h"
#include "vantor/Memory/Array.h"
#include "vantor/Memory/Pointer.h"

// The chosen unfolding of the octree into three grid levels.
struct GridLayout {
  int depths[3] = {0, 0, 0};        // cell depth of each level, d0 <= d1 <= d2
  int edges[3] = {1, 1, 1};         // brick edge of each level: 2^d0, 2^(d1-d0), 2^(d2-d1)
  int bricks[3] = {1, 0, 0};        // bricks of each level: 1, nodes at d0, nodes at d1
  int bricksPerRow[3] = {1, 1, 1};  // 1, trunc(sqrt(bricks) + 1)
  int64_t memory = 0;               // bytes as RGBA8 texels
};

// Searches the level depths from the (leaves, nodes) counts per cell depth (entry d
// for depth d, entry 0 unused; the last entry is the deepest cell depth e >= 1 and has
// no nodes). Prints each candidate's memory and the best on standard error; the first
// candidate of least memory whose pools fit the largest 3D texture wins. When none
// fits, fails with failTextureTooLarge for the least memory's pool.
GridLayout searchGridDepths(const std::vector<CPaintNode::LevelCount>& stats);

// LookupTbl, 64 x 6: texel (mask, face) = (face, face, face, face), the slot of the
// face in the brood.
void fillLookupTable(Vantor::Memory::Array2D<Vantor::Math::Tuple4b>& table);

// DecodePresence, 64 x 2: row 0 the faces +X, +Y, +Z of the mask, row 1 -X, -Y, -Z,
// each channel (256 - (mask AND bit)) mod 256, so 0 means absent. Alpha is 0.
void fillDecodePresence(Vantor::Memory::Array2D<Vantor::Math::Tuple4b>& table);

// Writes into the GPU node of every leaf of the subtree of `node`, slot order with
// children first, the leaf colour of its master's tile record in `tiles`. Throws the
// Fatal of TileManager::tileNfo for a master without record.
void colorLeaves(CPaintNode* node, TileManager& tiles);

class GpuEncoding {
 public:
  // The encoding of an octree at most `maxDepth` deep for the main fragment program of
  // `gpu` (not owned, outlives the encoding). Nothing is made before makeTables.
  GpuEncoding(CHrdwTree& gpu, int maxDepth);
  GpuEncoding(const GpuEncoding&) = delete;
  GpuEncoding& operator=(const GpuEncoding&) = delete;

  // The LookupTbl and DecodePresence tables and their textures, bound. Throws the Fatal
  // of the texture creation.
  void makeTables();
  // Encodes the tree of `root` with the records of `tiles` and the maps of `maps`: leaf
  // colours, depth statistics and grid layout (printed), the three grids, the commit
  // of the octree texture, the uploads and bind. Broken invariants are hard assertions.
  void send(CPaintNode* root, TileManager& tiles, const TileMaps& maps);
  // Binds every texture and constant of the encoding to the main fragment program,
  // TileMapRes from the layout of `tiles`; nothing before the first send. A freshly
  // compiled program needs every one of them again.
  void bind(const TileManager& tiles);
  // The memory figures of the octree texture, the grids, the tile map and the uv map
  // (`tiles` may be null before the layout exists).
  void printMemoryReport(const TileManager* tiles) const;

  // Grid g and its high bytes (valid after send; 1 x 1 x 1 of zeros unless wide()),
  // and the cell depth of each level (d0, d1, d2).
  const Vantor::Memory::Array3D<Vantor::Math::Tuple4b>& grid(int g) const { return m_Grids[g]; }
  const Vantor::Memory::Array3D<Vantor::Math::Tuple4b>& highGrid(int g) const {
    return m_HighGrids[g];
  }
  bool wide() const { return m_Wide; }
  const int* gridDepths() const { return m_GridDepths; }
  // GL name of the tile map texture (0 before the first send).
  GLuint tileMapTexture() const;
  // How many times send has run: what draws from the octree keeps its own copy only as
  // long as this stays the same.
  int sendCount() const { return m_SendCount; }

 private:
  // Depth statistics, grid depth search, allocation and fill of the three grids.
  void unfoldTree(CPaintNode* root, TileManager& tiles);
  // Writes the grid texels of the slots of `node`, whose coordinates at its own
  // depth are (X, Y, Z); counters[g] is the current brick of grid g.
  void fillGrids(CPaintNode* node, TileManager& tiles, int X, int Y, int Z, int counters[3]);
  // Writes the low bytes of `value` at (x, y, z) of grid g and, wide, the high ones.
  void writeTexel(int g, int x, int y, int z, const int value[4]);
  // The named parameter of the main fragment program.
  CGparameter mainParameter(const char* name) const;

  CHrdwTree& m_Gpu;
  int m_MaxDepth;
  Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DHalfRGBA> m_TileMapTex;
  Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DSignedPair> m_UVMapTex;
  Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DRGBA> m_LookupTblTex, m_DecodePresenceTex;
  Vantor::Memory::Array3D<Vantor::Math::Tuple4b> m_Grids[3], m_HighGrids[3];
  Vantor::Memory::Pointer<Vantor::GPUTex::Tex3DRGBA> m_GridTex[3], m_HighGridTex[3];
  bool m_Wide = false;
  int m_UVMapSize[2] = {256, 256};
  int m_GridDepths[3] = {0, 0, 0};
  int m_BrickEdges[3] = {1, 1, 1};
  int m_BricksPerRow[3] = {1, 1, 1};
  int m_SendCount = 0;
};
