/*
 * Gives every registered leaf a tile record and packs the leaves' square tiles into one square
 * map. addTile settles the tile size and the uv texel at once, while the position waits for pack,
 * which needs all records together. pack sorts pointers to the records and hands them to attempt,
 * which places them first-fit on an occupancy grid; a failed attempt is dropped and repeated on a
 * wider grid. A record's x and y, and so uvTexel, mean something only after pack has succeeded.
 */
#include "tiles/TileManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "octree/CPaintNode.h"
#include "octree/FaceDirections.h"
#include "octree/LeafLimit.h"
#include "vantor/Errors/Errors.h"
#include "vantor/System/Progress.h"
#include "vantor/System/Timer.h"

int minres = 0;

namespace {

// Needs a set bit in fid: with none the loop would shift past the width of an int. runLength and
// attempt assert this before they call.
int lowestFace(int fid) {
  int b = 0;
  while (((fid >> b) & 1) == 0) ++b;
  return b;
}

int highestFace(int fid) {
  int b = 5;
  while (((fid >> b) & 1) == 0) --b;
  return b;
}

// Smallest power of two not below n (n >= 1).
int powerOfTwoAtLeast(int n) {
  int p = 1;
  while (p < n) p <<= 1;
  return p;
}

}  // namespace

int runLength(int fid) {
  VANTOR_ASSERT_TEXT((fid & 63) != 0, "faceid != 0");
  const int lo = lowestFace(fid);
  // The scan stops at the first clear bit: 0b001110 gives lo = 1, b = 4 and a run of 3, while
  // 0b001010 stops at b = 2 with bit 3 still above it and counts as a gap.
  int b = lo;
  while (b < 6 && ((fid >> b) & 1) != 0) ++b;
  // Any set bit above the run is a gap.
  if (((fid & 63) >> b) != 0) return 0;
  return b - lo;
}

Vantor::Math::Tuple<uint8_t, 4> leafColor(const TileInfo& record) {
  const LeafRef& L = record.leaf;
  // The result is dropped; the call is here for its check that the leaf still has leaf data.
  L.node->leafData(L.ijk[0], L.ijk[1], L.ijk[2]);
  if (record.size - 1 >= 128) std::fprintf(stderr, "WARNING: one tile has a size >= 128 !\n");
  // The small addend keeps a logarithm that lands just below a whole number from being truncated
  // to the next lower one. Size 33 gives log2(32) = 5.
  const int logSize = int(std::log2(double(record.size - 1)) + 0.000001);
  return Vantor::Math::Tuple<uint8_t, 4>(uint8_t(L.fid), uint8_t(record.u), uint8_t(record.v),
                                         uint8_t(logSize));
}

uint32_t uvTexel(const TileInfo& record) {
  // x can be negative, and without the mask its sign bits would overwrite y: x = -10, y = 3 gives
  // 0x0003FFF6.
  return (uint32_t(record.y) << 16) | (uint32_t(record.x) & 0xFFFFu);
}

TileManager::TileManager(int maxres, int maxDepth) : m_Maxres(maxres), m_MaxDepth(maxDepth) {}

void TileManager::addTile(const LeafRef& leaf, float scale) {
  minres = m_Maxres / (1 << m_MaxDepth);
  // Must come before the operator[] below, which would silently hand back the existing record.
  if (m_Tiles.count(leaf) != 0) {
    std::fprintf(stderr, "TileManager::addTile - tile already inserted\n");
    Vantor::Errors::fatal("TileManager::addTile - tile already inserted");
  }
  TileInfo& t = m_Tiles[leaf];
  t.leaf = leaf;
  t.scale = scale;
  // Because minres is an integer quotient, the grid can be smaller than maxres: maxres 1000 at
  // depth 4 gives minres 62 and a grid of 992. A leaf of scale 1/8 then has res 124, rounded up to
  // 128, and size 129.
  const int res = int(scale * float(minres * (1 << m_MaxDepth)));
  // The smallest size is 2, so size - 1 can be used as a divisor when the tile is sampled.
  t.size = (res <= 1 ? 1 : powerOfTwoAtLeast(res)) + 1;
  t.sampledSize = t.size;
  const int faces = numFaces(uint8_t(leaf.fid));
  m_NumTiles += faces;
  m_TileArea += faces * t.size * t.size;
  // Uv texels are handed out row by row in order of registration: (255, 0) is followed by (0, 1).
  t.u = m_NextU;
  t.v = m_NextV;
  if (++m_NextU == m_UVMapWidth) {
    m_NextU = 0;
    ++m_NextV;
  }
}

TileInfo& TileManager::tileNfo(const LeafRef& leaf) {
  const auto it = m_Tiles.find(leaf);
  if (it == m_Tiles.end()) {
    std::fprintf(stderr, "TileManager::tileNfo - tile not found\n");
    Vantor::Errors::fatal("TileManager::tileNfo - tile not found");
  }
  return it->second;
}

// Expects m_RowFill and m_Occupancy cleared and allocated for the current m_W. On failure the
// records placed so far keep their x and y, which the next attempt overwrites.
bool TileManager::attempt(const std::vector<Element>& elements) {
  const int W = m_W;
  int rowHint = 0;
  bool placedAll = true;
  m_Rows = 0;
  Vantor::System::ProgressBar::start(int(elements.size()));
  for (const Element& e : elements) {
    const int h = e.size;
    VANTOR_ASSERT_TEXT(h >= 1, "h >= 1");
    const int fid = e.record->leaf.fid & 63;
    VANTOR_ASSERT_TEXT(fid != 0, "faceid != 0");
    const int lo = lowestFace(fid);
    // The width spans gaps too: faces 0 and 5 at size 5 give 30 columns, of which only 10 get
    // taken.
    const int bw = (highestFace(fid) - lo + 1) * h;
    const bool continuous = e.run != 0;
    // Whether the brood's occupied slots are all free at (x, y).
    auto isFree = [&](int x, int y) {
      // Slots of absent faces are skipped, so a brood may straddle tiles that already sit in its
      // gaps.
      for (int r = 0; r < h; ++r)
        for (int i = 0; i < bw; ++i)
          if (((fid >> (lo + i / h)) & 1) != 0 && m_Occupancy(x + i, y + r) != 0) return false;
      return true;
    };

    // The first free place, rows outer and columns inner, in steps of the tile size.
    int px = -1, py = -1;
    if (rowHint < W - h + 1) {
      for (int y = rowHint; y < W - h + 1 && px < 0; y += h) {
        const uint8_t* row = &m_Occupancy(0, y);
        for (int x = m_RowFill[y]; x < W - bw + 1; x += h) {
          // A place whose first cell is taken is not free: on to the row's next free
          // cell, then to the first place at or after it.
          const void* open = std::memchr(row + x, 0, size_t(W - bw + 1 - x));
          if (open == nullptr) break;
          // Rounds up to a whole number of tile steps from x: with x = 0, h = 5 and the next free
          // cell at 7, the search goes on at 10.
          x += (int(static_cast<const uint8_t*>(open) - row) - x + h - 1) / h * h;
          if (x >= W - bw + 1) break;
          if (isFree(x, y)) {
            px = x;
            py = y;
            break;
          }
        }
        // Later elements start at this row, so free cells in the rows above it are no longer
        // offered, even to smaller tiles. A brood with gaps does not move the hint, since a
        // compact one may still fit where it failed.
        if (px < 0 && continuous) rowHint = y;
      }
    }
    if (px < 0) {
      placedAll = false;
      break;
    }

    // Take the place.
    for (int r = 0; r < h; ++r)
      for (int i = 0; i < bw; ++i)
        if (((fid >> (lo + i / h)) & 1) != 0) m_Occupancy(px + i, py + r) = 255;
    // Broods with gaps leave the fill column alone, so that their holes stay open to the elements
    // that follow.
    if (continuous)
      for (int r = 0; r < h; ++r) m_RowFill[py + r] = px + bw;
    m_H = py + h - 1;
    m_Rows = std::max(m_Rows, py + h);
    // The origin is where face 0 would start, even if that face is absent. With lowest face 2, h =
    // 5 and px = 0, x is -10, and face 2 starts at -10 + 2 * 5 = 0.
    e.record->x = px - lo * h;
    e.record->y = py;
    Vantor::System::ProgressBar::step();
  }
  Vantor::System::ProgressBar::end();
  return placedAll;
}

void TileManager::pack() {
  // Every record needs its own uv map texel.
  if (m_Tiles.size() > size_t(kMaxTiledLeaves)) {
    failTooManyLeaves("[TileManager::pack]", static_cast<long long>(m_Tiles.size()),
                      kMaxTiledLeaves);
  }
  std::fprintf(stderr, "Minres   = %d\n", minres);
  std::fprintf(stderr, "Maxdepth = %d\n", m_MaxDepth);
  std::fflush(stderr);

  // The elements in map order, with their sort keys.
  int area = 0;
  std::vector<Element> elements;
  int broods = 0;
  for (auto& entry : m_Tiles) {
    TileInfo& t = entry.second;
    area += numFaces(uint8_t(t.leaf.fid)) * t.size * t.size;
    const int run = runLength(t.leaf.fid);
    // The pointers stay valid because std::map does not move its elements; m_Order relies on this
    // after pack returns.
    elements.push_back(Element{t.size, run, &t});
    if (run != 0) ++broods;
  }
  const int leaves = int(elements.size());

  Vantor::System::Timer timer("[TileManager - layout construction]");
  // Larger tiles first; for one size, broods with gaps and short runs first.
  std::stable_sort(elements.begin(), elements.end(), [](const Element& a, const Element& b) {
    if (a.size != b.size) return a.size > b.size;
    return a.run < b.run;
  });
  m_Order.clear();
  for (const Element& e : elements) m_Order.push_back(e.record);

  const int maxSize = elements.empty() ? 1 : elements.front().size;
  const float sqrtArea = std::sqrt(float(area));
  float extra = 0.2f;
  m_Broods = broods;
  m_Restarts = 0;
  for (;;) {
    // The margin widens the side of the square, not its area. An area of 10000 gives 100 * 1.2 =
    // 120, and with a largest tile of 17 the next line rounds this up to 8 * 17 = 136.
    const int W0 = int(std::ceil(sqrtArea) * (extra + 1.0));
    m_W = int(std::ceil(double(W0) / maxSize)) * maxSize;
    // The tile map and the paint targets are W x W textures.
    if (m_W > kMaxTexture2D) {
      failTextureTooLarge("[TileManager::pack]", "the tile map", m_W, m_W, 0,
                          "lower --depth or --maxres");
    }
    m_RowFill = Vantor::Memory::Array<int>();
    m_Occupancy = Vantor::Memory::Array2D<uint8_t>();
    m_RowFill.allocate(m_W);
    m_RowFill.fill(0);
    m_Occupancy.allocate(m_W, m_W);
    m_Occupancy.fill(0);
    std::fprintf(stderr, "[TileManager] max level %d\n", m_MaxDepth);
    std::fprintf(stderr, "[TileManager] %d leaves (%d continuous broods)\n", leaves, broods);
    std::fprintf(stderr, "[TileManager] allocating tiles ");
    const bool placed = attempt(elements);
    // Raised before the test, so the restart message shows the margin of the coming round, 30
    // percent after the first failure. The loop ends when all tiles fit or the width passes the
    // texture limit.
    extra += 0.1f;
    if (placed) break;
    m_RowFill = Vantor::Memory::Array<int>();
    m_Occupancy = Vantor::Memory::Array2D<uint8_t>();
    ++m_Restarts;
    std::printf("[TileManager] restarting with %2.1f%% additional space\n", extra * 100.0f);
  }

  std::printf("[TileManager] tile map resolution is %dx%d pixels\n", m_W, m_H);
  std::printf("[TileManager]                     or %1.2f MB\n",
              double(m_W) * m_H * 4 / double(1 << 20));
  std::printf("[TileManager] uv map resolution is   %dx%d\n", m_UVMapWidth, m_NextV);
  std::printf("[TileManager]                     or %1.2f KB\n", double(m_NextV) * 1024 / 1024);
  m_TileMapMemory = m_W * m_H * 4;
  m_UVMapMemory = m_NextV * 1024;
  timer.stop();
}

TileLayout TileManager::buildLayout() {
  pack();
  return TileLayout{m_W,        m_Rows > 0 ? m_Rows : m_W, int(m_Tiles.size()), m_Broods,
                    m_Restarts, m_TileMapMemory,           m_UVMapMemory};
}
