#pragma once
// The surface octree as a whole: the root node and its GPU mirror, the leaf passes,
// the tile records and maps, the GPU encoding and the paint map. Its constructor runs
// the whole build. One per run.

#include <memory>
#include <string>
#include <vector>

#include "gputree/CHrdwTree.h"
#include "octree/CPaintNode.h"
#include "octree/IntersectionCube.h"
#include "octree/LeafPasses.h"
#include "octree/Sampler.h"
#include "painttree/BuildReport.h"
#include "tiles/GpuEncoding.h"
#include "tiles/PaintMap.h"
#include "tiles/TileManager.h"
#include "tiles/TileSampling.h"
#include "vantor/Memory/Pointer.h"

// What the build reads from the command line.
struct OctreeSettings {
  int maxDepth = 8;
  float minCoverage = 0.5f;
  std::string cellsFile;                 // empty: the initial paint comes from the normals
  std::string paintSource = "paint.cg";  // the source of the paint effect
  // Threads of the parallel steps (0: one per core); the results do not depend on it.
  unsigned threads = 0;
  // What the build's messages call the surface (the mesh file at start-up).
  std::string surfaceName = "the surface";
  // The octree, the tile records and the tile maps only, built on the CPU with no GL:
  // no encoding, no paint map (a build that only the CPU lookup reads).
  bool cpuOnly = false;
  // How the start-up build samples a mesh given as a triangle source.
  Sampler sampler = Sampler::Lattice;
};

class CPaintTree {
 public:
  // Runs the build on the samples of `cube` (not owned; intersections computed). Needs
  // the GL context, the extension loader, initCgPrograms and the file
  // settings.paintSource (nothing of these with settings.cpuOnly, which leaves the GPU
  // encoding and the paint map out: only root(), tileManager() and maps() then serve). Throws the
  // fatal errors of every step, and "<surfaceName>: nothing to paint: <why>" before any map or
  // render target is made when the leaves have no tile; broken invariants are hard assertions.
  CPaintTree(IntersectionCube* cube, const OctreeSettings& settings);
  CPaintTree(const CPaintTree&) = delete;
  CPaintTree& operator=(const CPaintTree&) = delete;
  ~CPaintTree();

  // The figures of the build (complete after the constructor); the leaf passes below
  // also record theirs into it.
  const BuildReport& report() const { return m_Report; }

  // The leaf passes (LeafPasses) on this tree.
  void collectMasters(std::vector<LeafRef>& out);
  void splitBoundary();
  void balance();
  void merge();
  void boundaryLeaves(std::vector<LeafRef>& out);

  // Re-encodes the octree for the fragment program: leaf colours, grids, uploads and
  // bindings; the octree texture is committed.
  void sendToGPU();
  // Recompiles the octree programs and binds every texture and constant of the
  // encoding and the paint the user sees again.
  void rebindPrograms();
  // The memory figures of the octree texture, the grids, the tile map and the uv map,
  // the undo history of the paint and its layers.
  void printMemoryReport();
  // One brush pass with `brush` (PaintMap::paintStroke); nothing when the paint
  // targets do not exist yet.
  void paintStroke(const Brush& brush);
  // Replaces the whole paint by the RGBA8 texture `texture` (owned by the caller).
  void copyIntoPaint(GLuint texture);
  // The stroke of the paint drag (PaintMap::paintDabs and endStroke): dabs of `brush`
  // at `centres` (and their images across `mirror`), and the end that makes it an undo step.
  void paintDabs(const Brush& brush, const std::vector<DabCentre>& centres,
                 const MirrorPlane& mirror);
  void endStroke();
  // Undo and redo of strokes, loads and fix-ups (PaintMap::undo and redo); false when
  // there is none.
  bool undo();
  bool redo();
  const PaintHistory& paintHistory() const;
  // The paint the user sees read back (PaintMap::readPaint), written to a file
  // (PaintMap::save) and replaced by a file (PaintMap::load, one undo step).
  void readPaint(Vantor::Memory::Array2D<Vantor::Math::Tuple4b>& paint) const;
  void savePaint(const char* fileName, const Vantor::Image::RowProgress& progress = {},
                 const Vantor::Image::ImageText& text = {}) const;
  void loadPaint(const char* fileName);
  // The shown colour at unit-cube point `p` (PaintMap::colorAt on the tile map); false
  // before the build or when no texel is valid.
  bool paintColorAt(const double p[3], Vantor::Math::Tuple4b& colour) const;
  // Resamples the paint where fine tiles meet coarser cells (PaintMap::fixupAdaptivePaint)
  // and the step of one leaf owning a tile on the paint read back into `image`
  // (resampleLeafTile). Need the build done.
  void fixupAdaptivePaint();
  void fixupTile(const LeafRef& leaf, Vantor::Memory::Array2D<Vantor::Math::Tuple4b>& image);

  // The tile records; throws Vantor::Errors::Fatal before the layout exists.
  TileManager& tileManager();
  const Vantor::Memory::Array2D<TileTexel>& tileMap() const { return m_Maps.tileMap; }
  // The tile map, its normals and the uv map together.
  const TileMaps& maps() const { return m_Maps; }
  // The paint targets and passes (after the build).
  PaintMap& paintMap() { return *m_PaintMap; }
  // The render target of what the user sees of the paint (PaintMap::shown).
  Vantor::GPUTex::RenderTarget2D& shownPaint() const { return m_PaintMap->shown(); }
  // Paint render target i (0 or 1) and the index of the next pass's target.
  const Vantor::Memory::Pointer<Vantor::GPUTex::RenderTarget2D>& paintRT(int i) const {
    return m_PaintMap->target(i);
  }
  int currentRT() const { return m_PaintMap->currentRT(); }
  // GL name of the tile map texture (0 before the encoding).
  GLuint tileMapTexture() const { return m_Encoding->tileMapTexture(); }
  // Grows by one with every sendToGPU, the only way a change of the octree reaches
  // the views: a copy of the cells made at one count is valid until it grows.
  int encodingCount() const { return m_Encoding->sendCount(); }

  CPaintNode* root() const { return m_Root.get(); }
  CHrdwTree* hrdwTree() const { return m_HrdwTree.get(); }
  int maxDepth() const { return m_MaxDepth; }
  IntersectionCube* cube() const { return m_Cube; }

  // The normal of each tile map texel, and the three lookup grids (valid after the
  // encoding).
  const Vantor::Memory::Array2D<Vantor::Math::Tuple3f>& normals() const { return m_Maps.normals; }
  const Vantor::Memory::Array3D<Vantor::Math::Tuple4b>& grid(int g) const {
    return m_Encoding->grid(g);
  }
  // Cell depth of each grid level (d0, d1, d2).
  const int* gridDepths() const { return m_Encoding->gridDepths(); }
  // The GPU encoding of the tree (its grids, their high bytes and whether it is wide).
  const GpuEncoding& encoding() const { return *m_Encoding; }
  const Vantor::Memory::Array2D<uint32_t>& uvMap() const { return m_Maps.uvMap; }
  // The paint effect compiled from the paint source.
  Vantor::CgHelpers::CgImageProcessing& paintEffect() { return m_PaintMap->effect(); }

 private:
  // The leaf passes, the tile layout and sampling, the encoding and the initial paint.
  void build();
  LeafPasses leafPasses() const;

  // Sole owners hold their objects in unique pointers, the GPU mirror before the root
  // so that the root goes first; the tile records are shared (Memory::Pointer).
  std::unique_ptr<CHrdwTree> m_HrdwTree;
  std::unique_ptr<CPaintNode> m_Root;
  int m_MaxDepth;
  float m_MinCoverage;
  std::string m_CellsFile;
  unsigned m_Threads;
  std::string m_SurfaceName;
  IntersectionCube* m_Cube;

  std::unique_ptr<PaintMap> m_PaintMap;
  Vantor::Memory::Pointer<TileManager> m_TileManager;
  TileMaps m_Maps;
  std::unique_ptr<GpuEncoding> m_Encoding;
  BuildReport m_Report;
};
