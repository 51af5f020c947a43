#pragma once
// The surface octree as a whole: the root node and its GPU mirror, the leaf passes,
// and (filled by the tile code) the tile maps, GPU lookup structures, paint targets
// and the paint effect. Its constructor runs the whole build. One per run.
//
// The octree library defines the leaf passes; the construction, the build pipeline
// and everything about tiles, the GPU encoding and the paint live in the tiles
// library, which depends on this one and not the other way round.

#include <memory>
#include <string>
#include <vector>

#include "gputree/CHrdwTree.h"
#include "octree/CPaintNode.h"
#include "octree/IntersectionCube.h"
#include "vantor/CgHelpers/CgImageProcessing.h"
#include "vantor/CppHelpers/Half.h"
#include "vantor/GPUTex/RenderTarget2D.h"
#include "vantor/GPUTex/Tex2D.h"
#include "vantor/GPUTex/Tex3D.h"
#include "vantor/Math/Tuple.h"

class TileManager;
struct TileInfo;

// Tile map texel: surface position x, y, z and validity a (1 valid, 0 not).
using TileTexel = Vantor::Math::Tuple<Vantor::CppHelpers::half, 4>;

// What the build reads from the command line.
struct OctreeSettings {
  int maxDepth = 8;
  float minCoverage = 0.5f;
  std::string cellsFile;  // empty: the initial paint comes from the normals
};

class CPaintTree {
 public:
  // Runs the build on the samples of `cube` (not owned; intersections computed). Needs
  // the GL context, the extension loader, initCgPrograms and "paint.cg" in the
  // working folder. Throws the fatal errors of every step; broken invariants are hard
  // assertions.
  CPaintTree(IntersectionCube* cube, const OctreeSettings& settings);
  CPaintTree(const CPaintTree&) = delete;
  CPaintTree& operator=(const CPaintTree&) = delete;
  ~CPaintTree();

  // Appends every leaf without a link (a master), in collectLeaves order.
  void collectMasters(std::vector<LeafRef>& out);

  // The leaf passes, in build order: split partly covered boundary leaves, bring
  // same-direction leaves in front of each other to one depth, link single-direction
  // leaves to the one in front. Messages and progress dots on standard error.
  void splitBoundary();
  void balance();
  void merge();
  // The boundary leaves (marked on the way), appended to `out`.
  void boundaryLeaves(std::vector<LeafRef>& out);

  // ---- Tiles, GPU encoding and paint (defined in the tiles library) ----

  // Re-encodes the octree for the fragment program: leaf colours, grids, uploads and
  // bindings; the octree texture is committed.
  void sendToGPU();
  // Recompiles the octree programs and binds every texture and constant again.
  void rebindPrograms();
  // The memory figures of the octree texture, the grids, the tile map and the uv map.
  void printMemoryReport();
  // One brush pass at g_BrushCenter with g_BrushRadius in colour (r, g, b); nothing
  // when the paint targets do not exist yet.
  void paintStroke(uint8_t r, uint8_t g, uint8_t b);
  // Replaces the whole paint by the RGBA8 texture `texture` (owned by the caller).
  void copyIntoPaint(GLuint texture);
  // The brush of the next paintStroke: centre in unit-cube coordinates and radius.
  void setBrush(const double center[3], double radius);

  // The tile records; throws Vantor::Errors::Fatal before the layout exists.
  TileManager& tileManager();
  const Vantor::Memory::Array2D<TileTexel>& tileMap() const { return m_TileMap; }
  // Paint render target i (0 or 1) and the index of the next pass's target.
  const Vantor::Memory::Pointer<Vantor::GPUTex::RenderTarget2D>& paintRT(int i) const {
    return m_PaintRT[i];
  }
  int currentRT() const { return m_CurrentRT; }
  // GL name of the tile map texture (0 before the encoding).
  GLuint tileMapTexture() const;

  CPaintNode* root() const { return m_Root; }
  CHrdwTree* hrdwTree() const { return m_HrdwTree; }
  int maxDepth() const { return m_MaxDepth; }
  IntersectionCube* cube() const { return m_Cube; }

  // The normal of each tile map texel, and the three lookup grids (valid after the
  // encoding).
  const Vantor::Memory::Array2D<Vantor::Math::Tuple3f>& normals() const { return m_Normals; }
  const Vantor::Memory::Array3D<Vantor::Math::Tuple4b>& grid(int g) const { return m_Grids[g]; }
  // Cell depth of each grid level (d0, d1, d2).
  const int* gridDepths() const { return m_GridDepths; }
  const Vantor::Memory::Array2D<uint32_t>& uvMap() const { return m_UVMap; }
  // The paint effect compiled from "paint.cg".
  Vantor::CgHelpers::CgImageProcessing& paintEffect() { return m_PaintEffect; }

 private:
  friend class TileManager;

  void build();
  // Makes both paint targets (cleared to (0.4, 0.4, 0.4, 0)) and zeroed tile and
  // normal maps of width x height; binds PaintMap to target m_CurrentRT.
  void createMaps(int width, int height);
  // Writes the record's leaf data and uv map texel and samples its tiles.
  void sampleTile(TileInfo& record);
  // Copies every valid texel of the leaf's tiles into its invalid neighbours.
  void fixupBilinear(const LeafRef& leaf);
  // The pixel counts and coverage lines of the tiles of `masters`.
  void printTileStatistics(const std::vector<LeafRef>& masters);
  // The LookupTbl and DecodePresence tables and their textures, bound.
  void makeTables();
  // Depth statistics, grid depth search, allocation and fill of the three grids.
  void unfoldTree();
  // Writes the grid texels of the slots of `node`, whose coordinates at its own
  // depth are (X, Y, Z); counters[g] is the current brick of grid g.
  void fillGrids(CPaintNode* node, int X, int Y, int Z, int counters[3]);
  // Binds every texture and constant of the encoding to the main fragment program.
  void bindEncoding();
  // The named parameter of the main fragment program of the octree texture.
  CGparameter mainParameter(const char* name) const;
  // The texture just written becomes the current paint, bound to PaintMap.
  void swapPaint();
  // The initial paint: from the tile map normals, or from the cells file.
  void initDefaultPaint();
  void initPaintMap();
  // One full-target pass of `technique` into m_PaintRT[m_CurrentRT], depth test off.
  void runPass(Vantor::CgHelpers::CgTechnique& technique);
  // Coverage of leaf L from the samples of its cell.
  double leafCoverage(const LeafRef& L) const;
  // The leaves touching L's cell, without L; each asserted to be a leaf.
  std::vector<LeafRef> neighbours(const LeafRef& L) const;
  // Splits L and appends the new node's leaves, slot index order.
  void split(const LeafRef& L, std::vector<LeafRef>& out);

  CPaintNode* m_Root = nullptr;
  CHrdwTree* m_HrdwTree = nullptr;
  int m_MaxDepth;
  float m_MinCoverage;
  std::string m_CellsFile;
  IntersectionCube* m_Cube;

  Vantor::CgHelpers::CgImageProcessing m_PaintEffect;
  Vantor::CgHelpers::CgTechnique m_TechMain, m_TechInit, m_TechMove;
  Vantor::CgHelpers::CgParameter m_BrushCenter, m_BrushColor, m_BrushRadius, m_TileMapParam,
      m_Previous, m_Src, m_SrcPos, m_SrcRes, m_DstPos, m_SrcScaling, m_InvPaintMapSize;
  Vantor::Memory::Pointer<TileManager> m_TileManager;
  Vantor::Memory::Array2D<TileTexel> m_TileMap;
  Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DHalfRGBA> m_TileMapTex;
  Vantor::Memory::Array2D<Vantor::Math::Tuple3f> m_Normals;
  Vantor::Memory::Array2D<uint32_t> m_UVMap;
  Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DSignedPair> m_UVMapTex;
  Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DRGBA> m_LookupTblTex, m_DecodePresenceTex;
  Vantor::Memory::Pointer<Vantor::GPUTex::RenderTarget2D> m_PaintRT[2];
  int m_CurrentRT = 0;
  Vantor::Memory::Array3D<Vantor::Math::Tuple4b> m_Grids[3];
  Vantor::Memory::Pointer<Vantor::GPUTex::Tex3DRGBA> m_GridTex[3];
  int m_GridDepths[3] = {0, 0, 0};
  int m_BrickEdges[3] = {1, 1, 1};
  int m_BricksPerRow[3] = {1, 1, 1};
  double m_Brush[3] = {0.0, 0.0, 0.0};  // centre of the next brush pass
  double m_BrushRadiusValue = 0.0;
};
