/*
 * Builds the octree that carries the paint and prepares it for the GPU. The constructor creates
 * the hardware tree and the CPU root, subdivides from the samples, loads the paint effect and then
 * calls build(), which reshapes the leaves, lays out their tiles and makes the initial paint. The
 * steps of build() depend on their order: the masters are gathered after the passes over the
 * leaves, and the tile records come from those masters.
 */
#include "octree/CPaintTree.h"

#include <cmath>
#include <cstdio>

#include "octree/FaceDirections.h"
#include "tiles/TileManager.h"
#include "vantor/CppHelpers/Format.h"
#include "vantor/System/Progress.h"
#include "vantor/System/Timer.h"

CPaintTree::CPaintTree(IntersectionCube* cube, const OctreeSettings& settings)
    : m_MaxDepth(settings.maxDepth),
      m_MinCoverage(settings.minCoverage),
      m_CellsFile(settings.cellsFile),
      m_Cube(cube) {
  Vantor::System::Timer timer("[CPaintTree::CPaintTree]");

  // The GPU octree texture and the root that it mirrors.
  VANTOR_CALLER(m_HrdwTree = new CHrdwTree(m_MaxDepth));
  // The root node is built on the hardware tree's root, so the hardware tree has to exist first.
  m_Root = new CPaintNode(m_HrdwTree->root(), 0, 0, 0, 0, m_Cube, m_MaxDepth);

  // Subdivision from the samples.
  std::fprintf(stderr, "Building octree (maxdepth = %d, mincoverage = %1.2f) ... ", m_MaxDepth,
               m_MinCoverage);
  Vantor::System::Spinner::start();
  m_Root->subdivide(0, 0, 0, m_MinCoverage);
  Vantor::System::Spinner::stop();
  std::fprintf(stderr, "done.\n");
  std::fprintf(stderr, "      ===>> number of foldovers %d <<===\n", g_FoldoverCount);

  // The paint effect, its techniques and parameters.
  const std::string source = Vantor::CppHelpers::loadFileIntoString("paint.cg");
  VANTOR_CALLER(m_PaintEffect.init(source.c_str()));
  Vantor::CgHelpers::CgShader& shader = m_PaintEffect.shader();
  m_TechMain.init(shader, "t_main");
  m_TechInit.init(shader, "t_init");
  m_TechMove.init(shader, "t_move");
  // Pairs each parameter member with its name in the effect, so that one loop binds them all; a
  // new parameter needs an entry here.
  struct {
    Vantor::CgHelpers::CgParameter* parameter;
    const char* name;
  } const kParameters[] = {{&m_BrushCenter, "BrushCenter"},
                           {&m_BrushColor, "BrushColor"},
                           {&m_BrushRadius, "BrushRadius"},
                           {&m_TileMapParam, "TileMap"},
                           {&m_Previous, "Previous"},
                           {&m_Src, "Src"},
                           {&m_SrcPos, "SrcPos"},
                           {&m_SrcRes, "SrcRes"},
                           {&m_DstPos, "DstPos"},
                           {&m_SrcScaling, "SrcScaling"},
                           {&m_InvPaintMapSize, "InvPaintMapSize"}};
  for (const auto& p : kParameters) p.parameter->init(shader, p.name);

  m_UVMap.allocate(256, 256);
  VANTOR_CALLER(build());
  timer.stop();

  std::fprintf(stderr, "Sending octree to GPU ... ");
  // Follows build(), so the tree is sent after the splitting, balancing and merging.
  m_HrdwTree->commit();
  std::fprintf(stderr, "done.\n");
}

CPaintTree::~CPaintTree() {
  // The CPU root was built on the hardware tree's root, so it is deleted while that tree still
  // exists.
  delete m_Root;
  delete m_HrdwTree;
}

TileManager& CPaintTree::tileManager() { return *m_TileManager; }

GLuint CPaintTree::tileMapTexture() const {
  // 0 is the OpenGL name for no texture, returned while no tile map has been created.
  return m_TileMapTex.isNull() ? 0 : m_TileMapTex->texture();
}

void CPaintTree::build() {
  splitBoundary();
  balance();
  merge();
  std::vector<LeafRef> masters;
  collectMasters(masters);
  int tiles = 0;
  // The fid of a master is a set of faces, each with its own tile, so a cube with three faces
  // counts as one cube and three tiles.
  for (const LeafRef& m : masters) tiles += numFaces(uint8_t(m.fid));
  std::fprintf(stderr, "%d cubes, %d tiles\n", int(masters.size()), tiles);

  // The tile records, their layout and the sampling of every tile.
  m_TileManager = Vantor::Memory::Pointer<TileManager>(
      new TileManager(this, int(m_Cube->resolution()), m_MaxDepth));
  for (const LeafRef& m : masters)
    m_TileManager->addTile(m, float(std::pow(2.0, -(m.node->depth() + 1))));
  // Runs once every record has been added, so the layout covers all the tiles.
  m_TileManager->buildLayout();

  std::fprintf(stderr, "fixing up bilinear ");
  Vantor::System::ProgressBar::start(int(masters.size()));
  for (const LeafRef& m : masters) {
    fixupBilinear(m);
    Vantor::System::ProgressBar::step();
  }
  Vantor::System::ProgressBar::end();
  printTileStatistics(masters);

  // The GPU encoding, then the initial paint.
  makeTables();
  sendToGPU();
  if (!m_CellsFile.empty()) {
    initPaintMap();
  } else {
    initDefaultPaint();
  }
}
