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

void setNearest(GLenum target, GLuint texture) {
  glBindTexture(target, texture);
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// A byte count as MB, KB or bytes.
void printBytes(const char* label, int64_t v) {
  if (v >= 1048576) {
    std::fprintf(stderr, "%s%g MB\n", label, double(v) / 1048576.0);
  } else if (v < 1024) {
    std::fprintf(stderr, "%s%lld bytes\n", label, static_cast<long long>(v));
  } else {
    std::fprintf(stderr, "%s%g KB\n", label, double(v) / 1024.0);
  }
}

}  // namespace

GridLayout searchGridDepths(const std::vector<CPaintNode::LevelCount>& stats) {
  const int e = int(stats.size()) - 1;
  auto nodes = [&](int d) { return int64_t(stats[size_t(d)].nodes); };
  GridLayout best;
  uint64_t bestMemory = 1073741824u;
  for (int d0 = 1; d0 <= std::min(e, 5); ++d0) {
    for (int m = (d0 != e ? 1 : 0); m <= std::min(e - d0, 5); ++m) {
      const int d1 = d0 + m, k = e - d1;
      VANTOR_ASSERT_TEXT(!(k > 0 && nodes(e) != 0), "num_nodes[2] == 0");
      const int64_t b0 = int64_t(1) << d0, b1 = int64_t(1) << m, b2 = int64_t(1) << k;
      const int64_t memory = 4 * b0 * b0 * b0 + (m >= 1 ? 4 * b1 * b1 * b1 * nodes(d0) : 0) +
                             (k > 0 ? 4 * b2 * b2 * b2 * nodes(d1) : 0);
      std::fprintf(stderr, "[%d %d %d] -> memory : %lld bytes, %lld KB\n", int(b0), int(b1),
                   int(b2), static_cast<long long>(memory), static_cast<long long>(memory / 1024));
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
  for (int g = 1; g < 3; ++g) best.bricksPerRow[g] = int(std::sqrt(float(best.bricks[g])) + 1.0f);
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
        t[c] = uint8_t((256 - (mask & bit)) % 256);
      }
      table(mask, row) = t;
    }
  }
}

void colorLeaves(CPaintNode* node, TileManager& tiles) {
  forEachSlot([&](int i, int j, int k) {
    if (CPaintNode* c = node->child(i, j, k)) colorLeaves(c, tiles);
    if (!node->isLeaf(i, j, k)) return;
    const Tuple4b color = leafColor(tiles.tileNfo(node->master(i, j, k)));
    node->hrdwNode()->setLeafColor(i, j, k, color[0], color[1], color[2], color[3]);
  });
}

GpuEncoding::GpuEncoding(CHrdwTree& gpu, int maxDepth) : m_Gpu(gpu), m_MaxDepth(maxDepth) {}

GLuint GpuEncoding::tileMapTexture() const {
  return m_TileMapTex.isNull() ? 0 : m_TileMapTex->texture();
}

void GpuEncoding::unfoldTree(CPaintNode* root) {
  // Depth statistics.
  std::fprintf(stderr, "%s\n", kAsterisks);
  std::vector<CPaintNode::LevelCount> stats;
  root->countPerLevel(stats, 0);
  for (size_t d = 0; d < stats.size(); ++d)
    std::fprintf(stderr, " depth %d, %d leaves, %d nodes\n", int(d), stats[d].leaves,
                 stats[d].nodes);

  const GridLayout layout = searchGridDepths(stats);
  for (int g = 0; g < 3; ++g) {
    m_GridDepths[g] = layout.depths[g];
    m_BricksPerRow[g] = layout.bricksPerRow[g];
    m_BrickEdges[g] = layout.edges[g];
    const int r = layout.bricksPerRow[g], b = layout.edges[g];
    m_Grids[g] = Vantor::Memory::Array3D<Tuple4b>();
    m_Grids[g].allocate(r * b, r * b, b);
    m_Grids[g].fill(Tuple4b(0, 0, 0, 0));
  }

  int counters[3] = {0, 0, 0};
  fillGrids(root, 0, 0, 0, counters);
  VANTOR_ASSERT_TEXT(counters[0] == 0, "counters[0] == 0");
  VANTOR_ASSERT_TEXT(counters[1] == layout.bricks[1], "counters[1] == best_num_nodes[0]");
  VANTOR_ASSERT_TEXT(counters[2] == layout.bricks[2], "counters[2] == best_num_nodes[1]");
  std::fprintf(stderr, "%s\n", kAsterisks);
}

void GpuEncoding::fillGrids(CPaintNode* node, int X, int Y, int Z, int counters[3]) {
  const int c = node->depth() + 1;
  for (int z = 0; z < 2; ++z) {
    for (int x = 0; x < 2; ++x) {
      for (int y = 0; y < 2; ++y) {
        VANTOR_ASSERT_TEXT(c <= m_GridDepths[2], "cdepth <= grid_depths[2]");
        int g = 0;
        while (m_GridDepths[g] < c) ++g;
        const int diff = m_GridDepths[g] - c;
        VANTOR_ASSERT_TEXT(diff >= 0, "diff >= 0");
        const int bg = m_BrickEdges[g], rg = m_BricksPerRow[g], brick = counters[g];
        const int ox = (brick / rg) * bg, oy = (brick % rg) * bg;
        const int cx = 2 * X + x, cy = 2 * Y + y, cz = 2 * Z + z;

        if (node->isLeaf(x, y, z)) {
          // The leaf covers a block of s^3 cells of the level.
          const CHrdwTree::Texel leaf = node->hrdwNode()->getLeafColor(x, y, z);
          VANTOR_ASSERT_TEXT((1 << diff) < 256, "(1 << diff) < 256");
          const int s = 1 << diff;
          const Tuple4b texel(leaf[0], leaf[1], leaf[2], uint8_t(s));
          VANTOR_ASSERT_TEXT(texel[3] > 0, "rgba[3] > 0");
          try {
            for (int p = 0; p < s; ++p)
              for (int q = 0; q < s; ++q)
                for (int l = 0; l < s; ++l)
                  m_Grids[g]((cx * s + l) % bg + ox, (cy * s + q) % bg + oy, (cz * s + p) % bg) =
                      texel;
          } catch (const Vantor::Errors::Fatal& e) {
            Vantor::Errors::rethrowWithCaller(e, __FILE__, __LINE__);
          }
          continue;
        }

        CPaintNode* child = node->child(x, y, z);
        if (child == nullptr) continue;
        if (diff == 0) {
          // The child's cells live in the next brick of the next grid.
          VANTOR_ASSERT_TEXT(g + 1 < 3, "grid+1 < 3");
          const int next = counters[g + 1], r = m_BricksPerRow[g + 1];
          try {
            m_Grids[g](cx % bg + ox, cy % bg + oy, cz % bg) =
                Tuple4b(uint8_t(next / r), uint8_t(next % r), 0, 0);
          } catch (const Vantor::Errors::Fatal& e) {
            Vantor::Errors::rethrowWithCaller(e, __FILE__, __LINE__);
          }
        }
        try {
          fillGrids(child, cx, cy, cz, counters);
        } catch (const Vantor::Errors::Fatal& e) {
          Vantor::Errors::rethrowWithCaller(e, __FILE__, __LINE__);
        }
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

CGparameter GpuEncoding::mainParameter(const char* name) const {
  return cgGetNamedParameter(m_Gpu.mainProgram(), name);
}

void GpuEncoding::send(CPaintNode* root, TileManager& tiles, const TileMaps& maps) {
  ++m_SendCount;
  colorLeaves(root, tiles);
  unfoldTree(root);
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
      const uint32_t w = maps.uvMap(u, v);
      pairs(u, v) = Vantor::GPUTex::FormatSignedPair16::Element(int16_t(uint16_t(w & 0xFFFFu)),
                                                                int16_t(uint16_t(w >> 16)));
    }
  }
  VANTOR_CALLER(m_UVMapTex = Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DSignedPair>(
                    new Vantor::GPUTex::Tex2DSignedPair(pairs)));
  setNearest(GL_TEXTURE_2D, m_UVMapTex->texture());

  for (int g = 0; g < 3; ++g) {
    VANTOR_CALLER(m_GridTex[g] = Vantor::Memory::Pointer<Vantor::GPUTex::Tex3DRGBA>(
                      new Vantor::GPUTex::Tex3DRGBA(m_Grids[g])));
    setNearest(GL_TEXTURE_3D, m_GridTex[g]->texture());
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
  cgGLSetParameter3f(mainParameter("LvlSizes"), float(1 << m_GridDepths[0]),
                     float(1 << m_GridDepths[1]), float(1 << m_GridDepths[2]));
  for (int g = 0; g < 3; ++g)
    cgGLSetTextureParameter(mainParameter(kGrids[g]), m_GridTex[g]->texture());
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
  printBytes("  TOTAL memory    = ", tileMap + uvMap + m_Gpu.usedBytes());
}
