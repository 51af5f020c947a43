/*
 * Builds the paintable octree of a surface and then forwards painting calls to the paint map. The
 * constructor makes the hardware tree and the root, subdivides, loads the paint effect and runs
 * build(), which refines the leaves, lays out and samples their tiles and, with a GPU, encodes and
 * paints them. Later calls share the root, tile manager and maps made there. A CPU-only build
 * leaves the encoding and the paint map null, so the methods that forward to them need a GPU
 * build.
 */
#include "painttree/CPaintTree.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "octree/FaceDirections.h"
#include "tiles/AdaptiveFixup.h"
#include "vantor/CppHelpers/Format.h"
#include "vantor/Errors/Errors.h"
#include "vantor/System/Progress.h"
#include "vantor/System/Timer.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

CPaintTree::CPaintTree(IntersectionCube* cube, const OctreeSettings& settings)
    : m_MaxDepth(settings.maxDepth),
      m_MinCoverage(settings.minCoverage),
      m_CellsFile(settings.cellsFile),
      m_Threads(settings.threads),
      m_SurfaceName(settings.surfaceName),
      m_Cube(cube) {
  Vantor::System::Timer timer("[CPaintTree::CPaintTree]");

  // The GPU octree texture and the root that it mirrors.
  VANTOR_CALLER(m_HrdwTree = std::make_unique<CHrdwTree>(m_MaxDepth, !settings.cpuOnly));
  // The root takes the hardware tree's root, so that tree has to exist first.
  m_Root = std::make_unique<CPaintNode>(m_HrdwTree->root(), 0, 0, 0, 0, m_Cube, m_MaxDepth);
  if (!settings.cpuOnly) m_Encoding = std::make_unique<GpuEncoding>(*m_HrdwTree, m_MaxDepth);

  // Subdivision from the samples.
  std::fprintf(stderr, "Building octree (maxdepth = %d, mincoverage = %1.2f) ... ", m_MaxDepth,
               m_MinCoverage);
  const Clock::time_point subdivision = Clock::now();
  Vantor::System::Progress::phase("subdividing");
  Vantor::System::Spinner::start();
  m_Report.foldovers = m_Root->subdivide(0, 0, 0, m_MinCoverage, kMaxTiledLeaves, m_Threads);
  Vantor::System::Spinner::stop();
  m_Report.seconds[BuildReport::kSubdivision] = secondsSince(subdivision);
  std::fprintf(stderr, "done.\n");
  std::fprintf(stderr, "      ===>> number of foldovers %d <<===\n", m_Report.foldovers);

  // The paint effect, its techniques and parameters.
  if (!settings.cpuOnly) {
    // Made before build(), which takes a null paint map as the sign of a CPU-only build.
    const std::string source = Vantor::CppHelpers::loadFileIntoString(settings.paintSource.c_str());
    VANTOR_CALLER(m_PaintMap = std::make_unique<PaintMap>(source, *m_HrdwTree));
  }

  // Rows without leaves stay 0 in the uv map texture.
  m_Maps.uvMap.allocate(kUvMapWidth, 256);
  m_Maps.uvMap.fill(0);
  VANTOR_CALLER(build());
  timer.stop();
  // The octree byte count stays 0 in a CPU-only build.
  if (settings.cpuOnly) return;

  std::fprintf(stderr, "Sending octree to GPU ... ");
  m_HrdwTree->commit();
  std::fprintf(stderr, "done.\n");
  m_Report.octreeBytes = m_HrdwTree->usedBytes();
}

CPaintTree::~CPaintTree() = default;

TileManager& CPaintTree::tileManager() { return *m_TileManager; }

// A new object on each call is enough, because it holds just the root and settings; what a pass
// did stays in the tree.
LeafPasses CPaintTree::leafPasses() const {
  return LeafPasses(m_Root.get(), m_MaxDepth, m_MinCoverage, m_Threads);
}

void CPaintTree::collectMasters(std::vector<LeafRef>& out) { leafPasses().collectMasters(out); }
void CPaintTree::splitBoundary() { m_Report.passes.boundarySplits = leafPasses().splitBoundary(); }
void CPaintTree::balance() { m_Report.passes.balanceSplits = leafPasses().balance(); }
void CPaintTree::merge() { m_Report.passes.links = leafPasses().merge(); }
void CPaintTree::boundaryLeaves(std::vector<LeafRef>& out) { leafPasses().boundaryLeaves(out); }

void CPaintTree::sendToGPU() {
  // Needs the tile manager and the sampled maps, so it comes after the layout. The paint map is
  // given the tile map texture only once the encoding has sent it.
  m_Encoding->send(m_Root.get(), *m_TileManager, m_Maps);
  m_PaintMap->setTileMap(m_Encoding->tileMapTexture());
}

void CPaintTree::rebindPrograms() {
  m_HrdwTree->loadPrograms();
  m_HrdwTree->commit();
  // Without a tile manager there is no tile data to bind, so the reload ends with the octree.
  if (m_TileManager.isNull()) return;
  m_Encoding->bind(*m_TileManager);
  m_PaintMap->showPaint();
}

void CPaintTree::printMemoryReport() {
  m_Encoding->printMemoryReport(m_TileManager.isNull() ? nullptr : &*m_TileManager);
  m_PaintMap->printHistoryReport();
  m_PaintMap->printLayerReport();
}

void CPaintTree::paintStroke(const Brush& brush) { m_PaintMap->paintStroke(brush); }

void CPaintTree::copyIntoPaint(GLuint texture) { m_PaintMap->copyIntoPaint(texture); }

void CPaintTree::paintDabs(const Brush& brush, const std::vector<DabCentre>& centres,
                           const MirrorPlane& mirror) {
  m_PaintMap->paintDabs(brush, centres, mirror);
}

void CPaintTree::endStroke() { m_PaintMap->endStroke(); }

bool CPaintTree::undo() { return m_PaintMap->undo(); }

bool CPaintTree::redo() { return m_PaintMap->redo(); }

const PaintHistory& CPaintTree::paintHistory() const { return m_PaintMap->history(); }

void CPaintTree::readPaint(Vantor::Memory::Array2D<Vantor::Math::Tuple4b>& paint) const {
  m_PaintMap->readPaint(paint);
}

void CPaintTree::savePaint(const char* fileName, const Vantor::Image::RowProgress& progress,
                           const Vantor::Image::ImageText& text) const {
  m_PaintMap->save(fileName, progress, text);
}

void CPaintTree::loadPaint(const char* fileName) { m_PaintMap->load(fileName); }

bool CPaintTree::paintColorAt(const double p[3], Vantor::Math::Tuple4b& colour) const {
  // Before the tiles exist there is no colour to find, and `colour` is left untouched.
  if (m_TileManager.isNull()) return false;
  return m_PaintMap->colorAt(p, m_Maps, colour);
}

void CPaintTree::fixupAdaptivePaint() {
  m_PaintMap->fixupAdaptivePaint(*m_Root, *m_TileManager, m_Maps);
}

void CPaintTree::fixupTile(const LeafRef& leaf,
                           Vantor::Memory::Array2D<Vantor::Math::Tuple4b>& image) {
  resampleLeafTile(leaf, *m_Root, *m_TileManager, m_Maps, image);
}

// The order is binding: merging relies on balanced depths, and masters are known only after the
// links are set. Restarting `phase` after each step gives that step its own time.
void CPaintTree::build() {
  Clock::time_point phase = Clock::now();
  Vantor::System::Progress::phase("splitting");
  splitBoundary();
  m_Report.seconds[BuildReport::kBoundary] = secondsSince(phase);
  phase = Clock::now();
  balance();
  m_Report.seconds[BuildReport::kBalancing] = secondsSince(phase);
  phase = Clock::now();
  Vantor::System::Progress::phase("merging");
  merge();
  m_Report.seconds[BuildReport::kMerging] = secondsSince(phase);
  phase = Clock::now();
  std::vector<LeafRef> masters;
  collectMasters(masters);
  int tiles = 0;
  // A master owns one tile per face of its set, which is in the low 8 bits of fid.
  for (const LeafRef& m : masters) tiles += numFaces(uint8_t(m.fid));
  m_Report.cubes = int(masters.size());
  m_Report.tiles = tiles;
  std::fprintf(stderr, "%d cubes, %d tiles\n", int(masters.size()), tiles);
  // Stops here, before a layout is attempted with no tiles.
  if (tiles == 0) {
    Vantor::Errors::fatal(
        "%s: nothing to paint: no sampling ray meets its surface (its triangles have no "
        "area, or the model has no extent)",
        m_SurfaceName.c_str());
  }

  // The tile records, their layout and the sampling of every tile.
  m_TileManager =
      Vantor::Memory::Pointer<TileManager>(new TileManager(int(m_Cube->resolution()), m_MaxDepth));
  // The second argument is the side of the leaf's cell as a fraction of the root's: a holding node
  // at depth 6 gives 2^-7 = 0.0078125.
  for (const LeafRef& m : masters)
    m_TileManager->addTile(m, float(std::pow(2.0, -(m.node->depth() + 1))));
  Vantor::System::Progress::phase("laying out tiles");
  // The layout comes after the last addTile(), and nextU() and nextV() are read only once it is
  // done.
  const TileLayout layout = m_TileManager->buildLayout();
  // Beyond 256 rows the uv map has the rows of its leaves.
  const int uvRows = m_TileManager->nextV() + (m_TileManager->nextU() > 0 ? 1 : 0);
  if (uvRows > m_Maps.uvMap.ysize()) {
    // Nothing is carried over from the smaller map; the new one starts at zero just as that one
    // did.
    m_Maps.uvMap = Vantor::Memory::Array2D<uint32_t>();
    m_Maps.uvMap.allocate(kUvMapWidth, uvRows);
    m_Maps.uvMap.fill(0);
  }
  m_Report.layout = layout;
  if (m_PaintMap != nullptr) m_PaintMap->createTargets(layout.width, layout.width);
  m_Maps.allocateTileMaps(layout.width, layout.height);
  Vantor::System::Progress::phase("sampling tiles");
  sampleTiles(*m_Cube, m_TileManager->packingOrder(), m_Maps, m_Threads);
  // Pointers to the tile manager's own records, in the order of the masters. No tile is added
  // after this point.
  std::vector<const TileInfo*> records;
  for (const LeafRef& m : masters) records.push_back(&m_TileManager->tileNfo(m));
  Vantor::System::Progress::phase("fixing up tiles");
  fixupAllTiles(records, m_Maps, m_Threads);
  // Counted after the fix-up, so the figures describe the finished tile map.
  m_Report.pixels = tileStatistics(m_Maps.tileMap, records, m_Threads);
  printTileStatistics(m_Report.pixels);
  // A build on the CPU alone ends with its tile maps.
  if (m_PaintMap == nullptr) {
    m_Report.seconds[BuildReport::kTiles] = secondsSince(phase);
    return;
  }

  // The GPU encoding, then the initial paint.
  Vantor::System::Progress::phase("sending to the GPU");
  // The tables are made before the first send.
  m_Encoding->makeTables();
  sendToGPU();
  // The paint map gets the root, tile manager and maps by address, before the initial paint; they
  // must stay in place while it uses them.
  m_PaintMap->setLayout(m_Root.get(), &*m_TileManager, &m_Maps);
  Vantor::System::Progress::phase("painting");
  // An empty file name selects the default paint.
  if (!m_CellsFile.empty()) {
    m_PaintMap->initPaintMap(m_CellsFile, m_Maps);
  } else {
    m_PaintMap->initDefaultPaint(m_Maps, m_Threads);
  }
  m_Report.seconds[BuildReport::kTiles] = secondsSince(phase);
}
