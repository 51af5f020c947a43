/*
 * Builds the first paint image, as wide and high as the tile map, colouring each texel either from
 * its surface normal or from the grid cell that holds its position.
 */
#include "tiles/InitialPaint.h"

#include <cstdio>

#include "tiles/CellsFile.h"
#include "vantor/System/Parallel.h"

using Vantor::Math::Tuple4b;

PaintTargets::Image normalPaint(const TileMaps& maps, unsigned threads) {
  // Normal n as ((n + 1) / 2) 255, validity as alpha.
  const int W = maps.tileMap.xsize();
  PaintTargets::Image image;
  image.allocate(W, W);
  // Each task writes only its own row of the image and just reads the maps, so the rows need no
  // lock.
  Vantor::System::parallelFor(W, threads, [&](int64_t row, unsigned) {
    const int y = int(row);
    for (int x = 0; x < W; ++x) {
      const Vantor::Math::Tuple3f n = maps.normalAt(x, y);
      // The conversion truncates: -1, 0 and 1 become 0, 127 and 255.
      auto channel = [](float c) { return uint8_t(int((c + 1) * 0.5 * 255)); };
      image(x, y) = Tuple4b(channel(n[0]), channel(n[1]), channel(n[2]),
                            uint8_t(int(float(maps.texelAt(x, y)[3]) * 255)));
    }
  });
  return image;
}

PaintTargets::Image cellsPaint(const std::string& cellsFile, const TileMaps& maps) {
  std::fprintf(stderr, "[CPaintTree::initPaintMap] loading paint from '%s'", cellsFile.c_str());
  const Cells cells = readCells(cellsFile.c_str());

  // The colour of the cell of each texel's position; texels without a cell stay 0.
  const int W = maps.tileMap.xsize();
  PaintTargets::Image image;
  image.allocate(W, W);
  image.fill(Tuple4b(0, 0, 0, 0));
  const float R = float(cells.resolution);
  for (int y = 0; y < W; ++y) {
    for (int x = 0; x < W; ++x) {
      const TileTexel t = maps.texelAt(x, y);
      // Scales the position to cells and truncates: at R = 64, 0.3 gives 19.2 and so cell 19. A
      // file that does not open gives no cells, and the whole image stays 0.
      const CellKey key(int16_t(int(R * float(t[0]))), int16_t(int(R * float(t[1]))),
                        int16_t(int(R * float(t[2]))));
      const auto it = cells.colors.find(key);
      if (it == cells.colors.end()) continue;
      image(x, y) =
          Tuple4b(it->second[0], it->second[1], it->second[2], uint8_t(int(float(t[3]) * 255)));
    }
  }

  return image;
}
