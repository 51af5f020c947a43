/*
 * Packs the painted octree into three levels of 3D grid textures and hands them, with the tile and
 * uv maps, to the main fragment program. send drives the work: it writes the leaf colours into the
 * GPU nodes, lets unfoldTree choose the level depths and fill the grids from those colours,
 * commits the octree, uploads and ends in bind. makeTables has to run before the first send,
 * because bind uses both table textures. The layout found by searchGridDepths is kept in member
 * arrays, which steer the fill and later the constants that bind sets.
 */
#include "tiles/GpuEncoding.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/cg/CgGL.h"
#include "vantor/Errors/Errors.h"

namespace {

using Vantor::Math::Tuple4b;

const char kAsterisks[] = "******************************************************";

// The grids hold brick and tile addresses, and a filtered mix of two neighbours would point at
// neither. The texture stays bound to its target afterwards.
void setNearest(GLenum target, GLuint texture) {
  glBindTexture(target, texture);
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// A byte count as MB, KB or bytes.
void printBytes(const char* label, int64_t v) {
  // For example 1536 prints as 1.5 KB and 1048576 as 1 MB.
  if (v >= 1048576) {
    std::fprintf(stderr, "%s%g MB\n", label, double(v) / 1048576.0);
  } else if (v < 1024) {
    std::fprintf(stderr, "%s%lld bytes\n", label, static_cast<long long>(v));
  } else {
    std::fprintf(stderr, "%s%g KB\n", label, double(v) / 1024.0);
  }
}

// The bricks a row of a pool of `bricks` bricks: trunc(sqrt(bricks) + 1), the root
// taken in single precision.
int64_t bricksPerRow(int64_t bricks) { return int64_t(std::sqrt(float(bricks)) + 1.0f); }

}  // namespace

// Tries splits e = d0 + m + k with d0 and m at most 5, so the first two brick edges stay at 32 or
// less while k takes the depth that remains. With e = 3 the candidates (d0, m, k) are (1, 1, 1),
// (1, 2, 0), (2, 1, 0) and (3, 0, 0).
GridLayout searchGridDepths(const std::vector<CPaintNode::LevelCount>& stats) {
  const int e = int(stats.size()) - 1;
  auto nodes = [&](int d) { return int64_t(stats[size_t(d)].nodes); };
  GridLayout best;
  // bestMemory starts at 1 GiB, so a candidate has to need less than that as well as fit the
  // texture limit.
  uint64_t bestMemory = 1073741824u, leastMemory = ~uint64_t{0};
  int64_t leastPool = 0, leastEdge = 0;
  for (int d0 = 1; d0 <= std::min(e, 5); ++d0) {
    for (int m = (d0 != e ? 1 : 0); m <= std::min(e - d0, 5); ++m) {
      const int d1 = d0 + m, k = e - d1;
      // Cells at depth e have to be leaves or empty: a node there would need a pointer into a
      // fourth grid.
      VANTOR_ASSERT_TEXT(!(k > 0 && nodes(e) != 0), "num_nodes[2] == 0");
      const int64_t b0 = int64_t(1) << d0, b1 = int64_t(1) << m, b2 = int64_t(1) << k;
      // Four bytes a texel, counting the bricks in use rather than the square pools that hold
      // them. With depths 2, 4 and 6 and 10 and 50 nodes at the first two, this is 4 * 64 * (1 +
      // 10 + 50) = 15616 bytes.
      const int64_t memory = 4 * b0 * b0 * b0 + (m >= 1 ? 4 * b1 * b1 * b1 * nodes(d0) : 0) +
                             (k > 0 ? 4 * b2 * b2 * b2 * nodes(d1) : 0);
      std::fprintf(stderr, "[%d %d %d] -> memory : %lld bytes, %lld KB\n", int(b0), int(b1),
                   int(b2), static_cast<long long>(memory), static_cast<long long>(memory / 1024));
      // The pools of grids 1 and 2 are r b texels wide and high.
      const int64_t pool1 = bricksPerRow(nodes(d0)) * b1, pool2 = bricksPerRow(nodes(d1)) * b2;
      // Ten bricks of edge 4 give trunc(3.16 + 1) = 4 bricks a row and a pool 16 texels wide. The
      // wider of the two pools decides whether the candidate fits.
      const int64_t pool = std::max(pool1, pool2);
      // Recorded before the size test, so that a failure can report the cheapest layout although
      // it was rejected.
      if (uint64_t(memory) < leastMemory) {
        leastMemory = uint64_t(memory);
        leastPool = pool;
        leastEdge = pool1 >= pool2 ? b1 : b2;
      }
      if (pool > kMaxTexture3D) continue;
      // The comparison is strict, so among equals the candidate with the smallest d0, then the
      // smallest m, is kept.
      if (uint64_t(memory) < bestMemory) {
        bestMemory = uint64_t(memory);
        best.depths[0] = d0;
        best.depths[1] = d1;
        best.depths[2] = e;
        best.edges[0] = int(b0);
        best.edges[1] = int(b1);
        best.edges[2] = int(b2);
        best.bricks[1] = int(nodes(d0));
        best.bricks[2] = int(nodes(d1));
        best.memory = memory;
      }
    }
  }
  // d0 starts at 1, so a depth still at 0 means that no candidate was accepted.
  if (best.depths[0] == 0) {
    failTextureTooLarge("[CPaintTree::unfoldTree]", "the grid pool of least memory", leastPool,
                        leastPool, leastEdge, "lower --depth or --mincov");
  }
  // Grid 0 keeps its default of one brick a row. A level without bricks still gets trunc(0 + 1) =
  // 1, which keeps its allocation from being empty.
  for (int g = 1; g < 3; ++g) best.bricksPerRow[g] = int(bricksPerRow(best.bricks[g]));
  std::fprintf(stderr, "BEST unfolding sizes are: %d^3, %d^3(x%d), %d^3(x%d) => %lld KB\n",
               best.edges[0], best.edges[1], best.bricks[1], best.edges[2], best.bricks[2],
               static_cast<long long>(best.memory / 1024));
  return best;
}

void fillLookupTable(Vantor::Memory::Array2D<Tuple4b>& table) {
  for (int face = 0; face < 6; ++face)
    for (int mask = 0; mask < 64; ++mask) table(mask, face) = Tuple4b(face, face, face, face);
}

void fillDecodePresence(Vantor::Memory::Array2D<Tuple4b>& table) {
  for (int mask = 0; mask < 64; ++mask) {
    // Row 0: +X, +Y, +Z (bits 0, 2, 4); row 1: -X, -Y, -Z (bits 1, 3, 5).
    for (int row = 0; row < 2; ++row) {
      Tuple4b t(0, 0, 0, 0);
      for (int c = 0; c < 3; ++c) {
        const int bit = 1 << (2 * c + row);
        // Mask 5 has bits 0 and 2, so row 0 becomes (256 - 1, 256 - 4, 0) = (255, 252, 0) and row
        // 1 stays 0. The remainder turns the 256 of an absent face into 0.
        t[c] = uint8_t((256 - (mask & bit)) % 256);
      }
      table(mask, row) = t;
    }
  }
}

void colorLeaves(CPaintNode* node, TileManager& tiles) {
  forEachSlot([&](int i, int j, int k) {
    if (CPaintNode* c = node->child(i, j, k)) colorLeaves(c, tiles);
    // This return ends only the lambda's turn for one slot, not the walk over the node.
    if (!node->isLeaf(i, j, k)) return;
    const Tuple4b color = leafColor(tiles.tileNfo(node->master(i, j, k)));
    node->hrdwNode()->setLeafColor(i, j, k, color[0], color[1], color[2], color[3]);
  });
}

GpuEncoding::GpuEncoding(CHrdwTree& gpu, int maxDepth) : m_Gpu(gpu), m_MaxDepth(maxDepth) {}

GLuint GpuEncoding::tileMapTexture() const {
  return m_TileMapTex.isNull() ? 0 : m_TileMapTex->texture();
}

// The layout and m_Wide have to be settled before the fill: fillGrids places bricks by the depths,
// edges and bricks per row, and writeTexel consults m_Wide.
void GpuEncoding::unfoldTree(CPaintNode* root, TileManager& tiles) {
  // Depth statistics.
  std::fprintf(stderr, "%s\n", kAsterisks);
  std::vector<CPaintNode::LevelCount> stats;
  root->countPerLevel(stats, 0);
  for (size_t d = 0; d < stats.size(); ++d)
    std::fprintf(stderr, " depth %d, %d leaves, %d nodes\n", int(d), stats[d].leaves,
                 stats[d].nodes);

  const GridLayout layout = searchGridDepths(stats);
  // A field beyond one byte: a uv texel past row 255 or a brick past column 255.
  m_Wide = tiles.tiles().size() > size_t(kNarrowLeaves) || layout.bricksPerRow[1] > 256 ||
           layout.bricksPerRow[2] > 256;
  // A level is r * b texels wide and high but one brick deep: r = 4 and b = 8 give 32 x 32 x 8.
  // The zeros matter, since fillGrids skips empty slots and leaves their texels as they are.
  for (int g = 0; g < 3; ++g) {
    m_GridDepths[g] = layout.depths[g];
    m_BricksPerRow[g] = layout.bricksPerRow[g];
    m_BrickEdges[g] = layout.edges[g];
    const int r = layout.bricksPerRow[g], b = layout.edges[g];
    m_Grids[g] = Vantor::Memory::Array3D<Tuple4b>();
    m_Grids[g].allocate(r * b, r * b, b);
    m_Grids[g].fill(Tuple4b(0, 0, 0, 0));
    // Narrow, the high grids are one texel of zeros that the program does not read.
    const int high = m_Wide ? r * b : 1;
    m_HighGrids[g] = Vantor::Memory::Array3D<Tuple4b>();
    m_HighGrids[g].allocate(high, high, m_Wide ? b : 1);
    m_HighGrids[g].fill(Tuple4b(0, 0, 0, 0));
  }

  int counters[3] = {0, 0, 0};
  fillGrids(root, tiles, 0, 0, 0, counters);
  // fillGrids advances only the counters of grids 1 and 2. They have to end at the counts taken
  // from the statistics, because the pools were sized for exactly those.
  VANTOR_ASSERT_TEXT(counters[0] == 0, "counters[0] == 0");
  VANTOR_ASSERT_TEXT(counters[1] == layout.bricks[1], "counters[1] == best_num_nodes[0]");
  VANTOR_ASSERT_TEXT(counters[2] == layout.bricks[2], "counters[2] == best_num_nodes[1]");
  std::fprintf(stderr, "%s\n", kAsterisks);
}

// A value of 300 is stored as 44 in the grid and 1 in the high grid, since 300 = 1 * 256 + 44.
// Narrow, the high grid has a single texel, so it must not be written at (x, y, z).
void GpuEncoding::writeTexel(int g, int x, int y, int z, const int value[4]) {
  m_Grids[g](x, y, z) =
      Tuple4b(uint8_t(value[0]), uint8_t(value[1]), uint8_t(value[2]), uint8_t(value[3]));
  if (m_Wide) {
    m_HighGrids[g](x, y, z) = Tuple4b(uint8_t(value[0] >> 8), uint8_t(value[1] >> 8),
                                      uint8_t(value[2] >> 8), uint8_t(value[3] >> 8));
  }
}

// Goes depth first through the eight slots of the node, whose cells lie one level below it. With
// grid depths 2, 4 and 6, cells at depths 1 and 2 belong to grid 0, 3 and 4 to grid 1, 5 and 6 to
// grid 2.
void GpuEncoding::fillGrids(CPaintNode* node, TileManager& tiles, int X, int Y, int Z,
                            int counters[3]) {
  const int c = node->depth() + 1;
  for (int z = 0; z < 2; ++z) {
    for (int x = 0; x < 2; ++x) {
      for (int y = 0; y < 2; ++y) {
        VANTOR_ASSERT_TEXT(c <= m_GridDepths[2], "cdepth <= grid_depths[2]");
        // The assertion above bounds this search. When two levels share a depth the lower grid
        // takes the cell, so the level without bricks is not addressed.
        int g = 0;
        while (m_GridDepths[g] < c) ++g;
        // Levels from this cell down to the grid's own resolution; at 0 the cell is exactly one
        // texel.
        const int diff = m_GridDepths[g] - c;
        VANTOR_ASSERT_TEXT(diff >= 0, "diff >= 0");
        const int bg = m_BrickEdges[g], rg = m_BricksPerRow[g], brick = counters[g];
        // Brick 7 with 3 bricks a row and edge 4 lies in column 2, row 1, so its corner is at
        // texel (8, 4, 0).
        const int ox = (brick / rg) * bg, oy = (brick % rg) * bg;
        // Coordinates double with each level: X = 3 and x = 1 give cx = 7. Bricks start at
        // multiples of their edge, so the remainder by bg is the place inside the brick.
        const int cx = 2 * X + x, cy = 2 * Y + y, cz = 2 * Z + z;

        if (node->isLeaf(x, y, z)) {
          // The leaf covers a block of s^3 cells of the level. Its colour holds the
          // low bytes of the master's uv texel; wide, the record holds all of it.
          const CHrdwTree::Texel leaf = node->hrdwNode()->getLeafColor(x, y, z);
          // The size is kept in the alpha byte. At 256 its low byte would be 0, the alpha of node
          // pointers and empty texels.
          VANTOR_ASSERT_TEXT((1 << diff) < 256, "(1 << diff) < 256");
          const int s = 1 << diff;
          int texel[4] = {leaf[0], leaf[1], leaf[2], s};
          if (m_Wide) {
            const TileInfo& master = tiles.tileNfo(node->master(x, y, z));
            texel[1] = master.u;
            texel[2] = master.v;
          }
          VANTOR_ASSERT_TEXT(uint8_t(texel[3]) > 0, "rgba[3] > 0");
          try {
            // A leaf at depth 1 in a grid of depth 3 has s = 4; with cx = 1 it fills the level's
            // cells 4 to 7 along x. Repeating the texel lets a lookup at the level's full
            // resolution find the leaf directly.
            for (int p = 0; p < s; ++p)
              for (int q = 0; q < s; ++q)
                for (int l = 0; l < s; ++l)
                  writeTexel(g, (cx * s + l) % bg + ox, (cy * s + q) % bg + oy, (cz * s + p) % bg,
                             texel);
          } catch (const Vantor::Errors::Fatal& e) {
            Vantor::Errors::rethrowWithCaller(e, __FILE__, __LINE__);
          }
          continue;
        }

        CPaintNode* child = node->child(x, y, z);
        if (child == nullptr) continue;
        // With diff above 0 the node gets no texel of its own: its descendants fill the area it
        // covers.
        if (diff == 0) {
          // The child's cells live in the next brick of the next grid.
          VANTOR_ASSERT_TEXT(g + 1 < 3, "grid+1 < 3");
          // The counter has not moved yet, so it names the brick that the recursion below is about
          // to fill.
          const int next = counters[g + 1], r = m_BricksPerRow[g + 1];
          const int pointer[4] = {next / r, next % r, 0, 0};
          try {
            writeTexel(g, cx % bg + ox, cy % bg + oy, cz % bg, pointer);
          } catch (const Vantor::Errors::Fatal& e) {
            Vantor::Errors::rethrowWithCaller(e, __FILE__, __LINE__);
          }
        }
        try {
          fillGrids(child, tiles, cx, cy, cz, counters);
        } catch (const Vantor::Errors::Fatal& e) {
          Vantor::Errors::rethrowWithCaller(e, __FILE__, __LINE__);
        }
        // Advanced only when the whole subtree is done, because its cells read this counter as
        // their current brick. Advancing earlier would put them one brick past the pointer written
        // above.
        if (diff == 0) ++counters[g + 1];
      }
    }
  }
}

void GpuEncoding::makeTables() {
  Vantor::Memory::Array2D<Tuple4b> lookup, presence;
  lookup.allocate(64, 6);
  fillLookupTable(lookup);
  VANTOR_CALLER(m_LookupTblTex = Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DRGBA>(
                    new Vantor::GPUTex::Tex2DRGBA(lookup)));
  setNearest(GL_TEXTURE_2D, m_LookupTblTex->texture());
  cgGLSetTextureParameter(mainParameter("LookupTbl"), m_LookupTblTex->texture());

  presence.allocate(64, 2);
  fillDecodePresence(presence);
  VANTOR_CALLER(m_DecodePresenceTex = Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DRGBA>(
                    new Vantor::GPUTex::Tex2DRGBA(presence)));
  setNearest(GL_TEXTURE_2D, m_DecodePresenceTex->texture());
  cgGLSetTextureParameter(mainParameter("DecodePresence"), m_DecodePresenceTex->texture());
}

// Looks the name up in the current main program at each call, so no handle of an earlier program
// is kept.
CGparameter GpuEncoding::mainParameter(const char* name) const {
  return cgGetNamedParameter(m_Gpu.mainProgram(), name);
}

void GpuEncoding::send(CPaintNode* root, TileManager& tiles, const TileMaps& maps) {
  // Counted before any work, so a send that throws midway also makes copies drawn from the octree
  // count as outdated.
  ++m_SendCount;
  // fillGrids reads the colours back with getLeafColor, so unfolding first would pack whatever the
  // nodes held before this call.
  colorLeaves(root, tiles);
  unfoldTree(root, tiles);
  m_Gpu.commit();

  // The tile map, for the main program and the paint effect, as square as the paint.
  VANTOR_CALLER(m_TileMapTex = Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DHalfRGBA>(
                    new Vantor::GPUTex::Tex2DHalfRGBA(maps.tileMap, maps.tileMap.xsize())));
  setNearest(GL_TEXTURE_2D, m_TileMapTex->texture());

  // The uv map as pairs of shorts: the brood origin x, then y.
  Vantor::Memory::Array2D<Vantor::GPUTex::FormatSignedPair16::Element> pairs;
  pairs.allocate(maps.uvMap.xsize(), maps.uvMap.ysize());
  for (int v = 0; v < maps.uvMap.ysize(); ++v) {
    for (int u = 0; u < maps.uvMap.xsize(); ++u) {
      // The word 0x00030005 becomes the pair (5, 3).
      const uint32_t w = maps.uvMap(u, v);
      pairs(u, v) = Vantor::GPUTex::FormatSignedPair16::Element(int16_t(uint16_t(w & 0xFFFFu)),
                                                                int16_t(uint16_t(w >> 16)));
    }
  }
  VANTOR_CALLER(m_UVMapTex = Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DSignedPair>(
                    new Vantor::GPUTex::Tex2DSignedPair(pairs)));
  // The pairs are local to this call, so their size is kept for later calls of bind.
  m_UVMapSize[0] = pairs.xsize();
  m_UVMapSize[1] = pairs.ysize();
  setNearest(GL_TEXTURE_2D, m_UVMapTex->texture());

  // The high grids are uploaded even when narrow, because bind sets their parameters in both
  // cases.
  for (int g = 0; g < 3; ++g) {
    VANTOR_CALLER(m_GridTex[g] = Vantor::Memory::Pointer<Vantor::GPUTex::Tex3DRGBA>(
                      new Vantor::GPUTex::Tex3DRGBA(m_Grids[g])));
    setNearest(GL_TEXTURE_3D, m_GridTex[g]->texture());
    VANTOR_CALLER(m_HighGridTex[g] = Vantor::Memory::Pointer<Vantor::GPUTex::Tex3DRGBA>(
                      new Vantor::GPUTex::Tex3DRGBA(m_HighGrids[g])));
    setNearest(GL_TEXTURE_3D, m_HighGridTex[g]->texture());
  }
  bind(tiles);
}

void GpuEncoding::bind(const TileManager& tiles) {
  if (m_TileMapTex.isNull()) return;
  cgGLSetTextureParameter(mainParameter("TileMap"), m_TileMapTex->texture());
  cgGLSetTextureParameter(mainParameter("UVMap"), m_UVMapTex->texture());
  cgGLSetParameter1f(mainParameter("BaseTileRes"), float(minres * (1 << m_MaxDepth)));
  static const char* const kSizes[3] = {"Grid0Size", "Grid1Size", "Grid2Size"};
  static const char* const kGrids[3] = {"Grid0", "Grid1", "Grid2"};
  for (int g = 0; g < 3; ++g)
    cgGLSetParameter3f(mainParameter(kSizes[g]), float(m_Grids[g].xsize()),
                       float(m_Grids[g].ysize()), float(m_Grids[g].zsize()));
  // Cells along the cube edge at each level: depths 2, 4 and 6 give 4, 16 and 64.
  cgGLSetParameter3f(mainParameter("LvlSizes"), float(1 << m_GridDepths[0]),
                     float(1 << m_GridDepths[1]), float(1 << m_GridDepths[2]));
  static const char* const kHighGrids[3] = {"Grid0Hi", "Grid1Hi", "Grid2Hi"};
  for (int g = 0; g < 3; ++g) {
    cgGLSetTextureParameter(mainParameter(kGrids[g]), m_GridTex[g]->texture());
    cgGLSetTextureParameter(mainParameter(kHighGrids[g]), m_HighGridTex[g]->texture());
  }
  cgGLSetParameter1f(mainParameter("WideGrids"), m_Wide ? 1.0f : 0.0f);
  cgGLSetParameter2f(mainParameter("UVMapSize"), float(m_UVMapSize[0]), float(m_UVMapSize[1]));
  cgGLSetTextureParameter(mainParameter("LookupTbl"), m_LookupTblTex->texture());
  cgGLSetTextureParameter(mainParameter("DecodePresence"), m_DecodePresenceTex->texture());
  cgGLSetParameter1f(mainParameter("TileMapRes"), float(tiles.resolution()));
  cgGLSetParameter1f(mainParameter("TileRes"), 1.0f);
}

void GpuEncoding::printMemoryReport(const TileManager* tiles) const {
  std::fprintf(stderr, "\n");
  std::fprintf(stderr, "  Node size             = %d\n", CHrdwTree::kBoxRes);
  std::fprintf(stderr, "  Indirection pool size = %dx%dx%d\n", CHrdwTree::kPoolSize,
               CHrdwTree::kPoolSize, CHrdwTree::kPoolSize);
  std::fprintf(stderr, "\n");
  std::fprintf(stderr, "  Tree depth            = %d\n", m_Gpu.depth());
  std::fprintf(stderr, "  Tree num nodes        = %d\n", m_Gpu.numNodes());
  std::fprintf(stderr, "  Tree num leaves       = %d\n", m_Gpu.numLeaves());
  printBytes("  Allocated memory = ", m_Gpu.allocatedBytes());
  printBytes("  Used memory      = ", m_Gpu.usedBytes());
  printBytes("  Min memory      = ", m_Gpu.minimumBytes());
  const int64_t tileMap = tiles == nullptr ? 0 : tiles->tileMapMemory();
  const int64_t uvMap = tiles == nullptr ? 0 : tiles->uvMapMemory();
  printBytes("  Tilemap memory  = ", tileMap);
  printBytes("  uv-map memory   = ", uvMap);
  // The total takes the used bytes of the octree texture, not the allocated ones; without a tile
  // manager both maps count as 0.
  printBytes("  TOTAL memory    = ", tileMap + uvMap + m_Gpu.usedBytes());
}
