/*
 * Coarsens the paint of fine tiles where they meet cells with fewer texels per unit length.
 * resampleAdaptivePaint() walks the tile records; for each leaf, resampleNearCoarser() gathers the
 * overlapping leaves of lower density and passes them to resampleAtCoarserSpacing(), which
 * rewrites the shared image in place. The comparison of densities decides which side changes: the
 * finer tile does, and the coarser one is left as it is at that step.
 */
#include "tiles/AdaptiveFixup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "vantor/Errors/Errors.h"
#include "vantor/System/Progress.h"

using Vantor::Math::Tuple4b;
using Vantor::Math::Tuple4f;

namespace {

// The two texels on the coarse spacing around t (the second is the first at the
// tile's end) and the weight of the second.
struct CoarsePair {
  int first, second;
  float weight;
};
// With a = 4 and size = 17, t = 6 gives texels 4 and 8 with weight 0.5. At t = 16 there is no
// texel 20, so both are 16 and the weight is 0.
CoarsePair coarsePair(int t, int a, int size) {
  const int first = a * (t / a);
  const int second = first + a < size ? first + a : first;
  return CoarsePair{first, second, float(t % a) / float(a)};
}

// The cell of `leaf` as a coarser neighbour of density `density`.
CoarserNeighbour neighbourOf(const LeafRef& leaf, int density) {
  const CBox box = leaf.node->childBox(leaf.ijk[0], leaf.ijk[1], leaf.ijk[2]);
  const CVertex lo = box.corner(0, 0, 0), hi = box.corner(1, 1, 1);
  CoarserNeighbour n;
  n.density = density;
  for (int axis = 0; axis < 3; ++axis) n.center[axis] = float((lo[axis] + hi[axis]) / 2);
  n.half = float((hi.x() - lo.x()) / 2);
  return n;
}

// The steps of resampleLeafTile.
void resampleNearCoarser(const LeafRef& leaf, CPaintNode& root, TileManager& tiles,
                         const TileMaps& maps, Vantor::Memory::Array2D<Tuple4b>& image) {
  const TileInfo& record = tiles.tileNfo(leaf);
  const int density = tileDensity(record);

  // The leaves overlapping the cell whose own tiles are coarser; leaves that use
  // another leaf's tile have no record and are left out.
  std::vector<LeafRef> overlapping;
  root.collectLeavesInBox(leaf.node->childBox(leaf.ijk[0], leaf.ijk[1], leaf.ijk[2]), overlapping);
  std::vector<CoarserNeighbour> neighbours;
  for (const LeafRef& other : overlapping) {
    const auto found = tiles.tiles().find(other);
    if (found == tiles.tiles().end()) continue;
    const int d = tileDensity(found->second);
    // Strictly lower: an equal density would make the spacing ratio 1, which
    // resampleAtCoarserSpacing() rejects. This also drops the leaf itself if it is among those
    // collected.
    if (d < density) neighbours.push_back(neighbourOf(other, d));
  }
  if (!neighbours.empty()) resampleAtCoarserSpacing(record, neighbours, maps.tileMap, image);
}

}  // namespace

// A row of size texels has size - 1 intervals, so depth 3 and size 17 give 8 * 16 = 128.
int tileDensity(const TileInfo& record) { return (1 << record.leaf.depth) * (record.size - 1); }

void resampleAtCoarserSpacing(const TileInfo& record,
                              const std::vector<CoarserNeighbour>& neighbours,
                              const Vantor::Memory::Array2D<TileTexel>& tileMap,
                              Vantor::Memory::Array2D<Tuple4b>& image) {
  const int g = record.size;
  const int density = tileDensity(record);
  for (int f = 0; f < 6; ++f) {
    if ((record.leaf.fid & (1 << f)) == 0) continue;
    // The offset depends on f alone, so faces absent from the set still take up their columns.
    const int x0 = record.x + f * g, y0 = record.y;
    // Colour of texel (k, j) of this tile, four floats 0..255.
    auto C = [&](int k, int j) { return Vantor::Math::toFloats(image(x0 + k, y0 + j)); };
    for (int j = 0; j < g; ++j) {
      for (int k = 0; k < g; ++k) {
        const TileTexel& texel = tileMap(x0 + k, y0 + j);
        const float p[3] = {float(texel[0]), float(texel[1]), float(texel[2])};
        for (const CoarserNeighbour& n : neighbours) {
          // Signed distances outside the neighbour's box along each axis.
          float d[3];
          for (int axis = 0; axis < 3; ++axis)
            d[axis] = std::fabs(p[axis] - n.center[axis]) - n.half;
          // The largest of the three is negative inside the box and positive outside it. Texels
          // inside the box therefore pass the test below as well, and the flags sort them out.
          const float S = std::max(d[0], std::max(d[1], d[2]));
          const float s = 1.0f / float(n.density);
          if (!(s > S)) continue;
          // A tile of density 128 beside a neighbour of density 64 gives a = 2, so every second
          // texel is kept as a support.
          const int a = density / n.density;
          VANTOR_ASSERT_TEXT(a > 1, "float(maxres/(neighboxes[n].first)) > 1.0f");

          // Rows run along the first axis other than the face's, columns along the second.
          const int normalAxis = f / 2;
          const int rowAxis = normalAxis == 0 ? 1 : 0;
          const int colAxis = normalAxis == 2 ? 1 : 2;
          const float T = -s;
          // A distance above -s means outside the box on that axis, or less than one coarse texel
          // inside its border. When this holds along the face's normal, both flags are set and the
          // texel is interpolated in both directions.
          bool rowFlag = d[rowAxis] > T, colFlag = d[colAxis] > T;
          if (d[normalAxis] > T) rowFlag = colFlag = true;

          // A texel on the coarse spacing in both directions gets weights of 0 and so interpolates
          // to its own colour. This matters because C() reads the image while it is being
          // rewritten, and later texels use these same supports.
          const CoarsePair kk = coarsePair(k, a, g), jj = coarsePair(j, a, g);
          Tuple4f value;
          if (rowFlag && colFlag) {
            value = C(kk.first, jj.first) * ((1 - kk.weight) * (1 - jj.weight)) +
                    C(kk.second, jj.first) * (kk.weight * (1 - jj.weight)) +
                    C(kk.first, jj.second) * ((1 - kk.weight) * jj.weight) +
                    C(kk.second, jj.second) * (kk.weight * jj.weight);
          } else if (colFlag) {
            // For k = 5 and a = 4 in a tile of 17, this is 0.75 of texel 4 plus 0.25 of texel 8,
            // both from row j.
            value = C(kk.first, j) * (1 - kk.weight) + C(kk.second, j) * kk.weight;
          } else if (rowFlag) {
            value = C(k, jj.first) * (1 - jj.weight) + C(k, jj.second) * jj.weight;
          } else {
            // All three distances are at or below -s, so the texel lies at least one coarse texel
            // deep inside the box and keeps its colour.
            continue;
          }
          image(x0 + k, y0 + j) = Vantor::Math::toBytes(value);
        }
      }
    }
  }
}

void resampleLeafTile(const LeafRef& leaf, CPaintNode& root, TileManager& tiles,
                      const TileMaps& maps, Vantor::Memory::Array2D<Tuple4b>& image) {
  VANTOR_CALLER(resampleNearCoarser(leaf, root, tiles, maps, image));
}

void resampleAdaptivePaint(CPaintNode& root, TileManager& tiles, const TileMaps& maps,
                           Vantor::Memory::Array2D<Tuple4b>& image) {
  std::fprintf(stderr, "fixup up adaptive paint map  ");
  Vantor::System::ProgressBar::start(int(tiles.tiles().size()));
  for (const auto& entry : tiles.tiles()) {
    resampleLeafTile(entry.first, root, tiles, maps, image);
    Vantor::System::ProgressBar::step();
  }
  Vantor::System::ProgressBar::end();
}
