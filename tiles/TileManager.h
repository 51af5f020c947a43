#pragma once
// The tile records of the leaves that own their tile, and their packing into the
// tile map. Every such leaf gets one square tile per direction of its face set; the
// tiles of one leaf sit side by side in one row (its brood), the tile of face b at
// column x + b size. The tile map is W texels wide and as high as its lowest tile
// reaches; the paint targets and the tile map texture are W x W. The uv map holds one
// texel per leaf naming the origin (x, y) of its brood.

#include <cstdint>
#include <map>
#include <vector>

#include "octree/LeafRef.h"
#include "vantor/Math/Tuple.h"
#include "vantor/Memory/Array.h"

// Tile resolution of a cell of the deepest level: maxres / 2^maxDepth (integer
// division), recomputed by every TileManager::addTile. The fragment program gets
// minres * 2^maxDepth as BaseTileRes.
extern int minres;

// The tile record of one leaf.
struct TileInfo {
  LeafRef leaf;         // the leaf; fid is its face set (never 0)
  float scale = 0.0f;   // edge of the leaf cell relative to the root cell
  int size = 0;         // edge of each tile in texels, 2^k + 1
  int sampledSize = 0;  // equal to size
  int x = 0, y = 0;     // brood origin: the tile of face b starts at column x + b size
  int u = 0, v = 0;     // the leaf's texel in the uv map
};

// Length of the run of set bits from the lowest set bit of `fid` upward (bits 0..5);
// 0 when a set bit lies above a gap (the brood has holes). fid 0 is the hard
// assertion "faceid != 0".
int runLength(int fid);

// The leaf texel of a record for the octree texture: (fid, u, v, log2(size - 1)),
// each cut to 8 bits. Prints "WARNING: one tile has a size >= 128 !" when size - 1 is
// 128 or more. Hard assertion when the record's leaf no longer has leaf data.
Vantor::Math::Tuple<uint8_t, 4> leafColor(const TileInfo& record);

// The uv map word of a record: its brood origin as two signed 16-bit values, x in the
// low half (two's complement), y in the high half.
uint32_t uvTexel(const TileInfo& record);

// The size of the tile map of a packed layout: width x height texels, the rows down to
// the lowest tile. The paint targets and the tile map texture are width x width. With
// the counts of the packing: the records, those of continuous broods, the attempts
// that failed before the one that placed every tile, and the bytes of the tile map
// and the uv map.
struct TileLayout {
  int width = 0;
  int height = 0;
  int leaves = 0, broods = 0, restarts = 0;
  int tileMapBytes = 0, uvMapBytes = 0;
};

class TileManager {
 public:
  // Records for an octree at most `maxDepth` deep whose sampling grid has resolution
  // `maxres`.
  TileManager(int maxres, int maxDepth);
  TileManager(const TileManager&) = delete;
  TileManager& operator=(const TileManager&) = delete;

  // Registers `leaf` (fid not 0) with the cell edge `scale` (a power of two, at most
  // 1/2). Registering a cell twice, whatever its fid, prints and throws
  // Vantor::Errors::Fatal "TileManager::addTile - tile already inserted".
  void addTile(const LeafRef& leaf, float scale);

  // Packs every record (pack) and returns the size of the maps the layout needs.
  TileLayout buildLayout();

  // Packs every record into the smallest W this placement finds, starting with 20
  // percent more than the tile area and widening by 10 percent on each failure. Sets
  // every record's x and y, W, the reported height and the memory figures; prints
  // the layout lines. Needs no GL. More than kMaxTiledLeaves records (the uv map's
  // texels) fail first, with the fatal error of failTooManyLeaves; a W above the
  // largest 2D texture fails with that of failTextureTooLarge.
  void pack();

  // The record of `leaf`; prints and throws Fatal "TileManager::tileNfo - tile not
  // found" when it was never registered.
  TileInfo& tileNfo(const LeafRef& leaf);

  const std::map<LeafRef, TileInfo>& tiles() const { return m_Tiles; }
  // The records in packing order (valid after pack).
  const std::vector<TileInfo*>& packingOrder() const { return m_Order; }
  int resolution() const { return m_W; }
  int reportedHeight() const { return m_H; }
  // The rows down to the lowest tile's last (after pack).
  int usedRows() const { return m_Rows; }
  int numTiles() const { return m_NumTiles; }
  int tileArea() const { return m_TileArea; }
  int tileMapMemory() const { return m_TileMapMemory; }
  // Records of continuous broods and failed attempts of the last pack.
  int broods() const { return m_Broods; }
  int restarts() const { return m_Restarts; }
  int uvMapMemory() const { return m_UVMapMemory; }
  int nextU() const { return m_NextU; }
  int nextV() const { return m_NextV; }
  // Per row, the column after the last continuous brood; per texel 255 when taken.
  const Vantor::Memory::Array<int>& rowFill() const { return m_RowFill; }
  const Vantor::Memory::Array2D<uint8_t>& occupancy() const { return m_Occupancy; }

 private:
  // One element of the packing: the record and its sort keys.
  struct Element {
    int size;
    int run;
    TileInfo* record;
  };
  // One placement attempt at the current W; false when some brood found no place.
  bool attempt(const std::vector<Element>& elements);

  int m_Maxres;
  int m_MaxDepth;
  std::map<LeafRef, TileInfo> m_Tiles;
  std::vector<TileInfo*> m_Order;
  int m_W = 0;
  int m_NumTiles = 0;
  int m_TileArea = 0;
  Vantor::Memory::Array<int> m_RowFill;
  Vantor::Memory::Array2D<uint8_t> m_Occupancy;
  int m_UVMapWidth = 256;
  int m_NextU = 0, m_NextV = 0;
  int m_TileMapMemory = 0;
  int m_UVMapMemory = 0;
  int m_H = 0;
  int m_Rows = 0;
  int m_Broods = 0, m_Restarts = 0;
};
