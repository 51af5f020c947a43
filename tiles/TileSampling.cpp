/*
 * Fills the tile map with surface points found by axis-parallel rays, repairs the rim of the valid
 * texels and counts how well the tiles are used. The layout must be packed and the maps allocated
 * first, the uv map by the caller, because sampleTile writes at the record's x, y, u and v. Fix-up
 * follows once sampling is complete, as it reads the validity that sampling stored in the fourth
 * component. That component links the stages: sampling sets it, while fix-up and statistics only
 * read it. The parallel loops need no locks on the maps because one record's work stays inside its
 * own tiles.
 */
#include "tiles/TileSampling.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>

#include "octree/CPaintNode.h"
#include "octree/FaceDirections.h"
#include "vantor/Errors/Errors.h"
#include "vantor/System/Parallel.h"
#include "vantor/System/Progress.h"
#include "vantor/System/Timer.h"

namespace {

using Vantor::Math::Tuple3f;

// Inward direction of face f: -X for +X (bit 0), +X for -X, and so on.
CVertex inwardDirection(int face) {
  // Even faces are the plus sides, so their inward direction is negative. face / 2 is the axis: 0
  // and 1 are x, 2 and 3 are y, 4 and 5 are z.
  const double s = (face & 1) == 0 ? -1.0 : 1.0;
  const int axis = face / 2;
  return CVertex(axis == 0 ? s : 0.0, axis == 1 ? s : 0.0, axis == 2 ? s : 0.0);
}

// Point of face `face` (or of the opposite face) of the cell [m, M] at parameters
// (a, b): the face's own axis at M for + faces and m for - faces; the parameters run
// along the other two axes in x, y, z order.
CVertex facePoint(const CVertex& m, const CVertex& M, int face, double a, double b, bool opposite) {
  const int axis = face / 2;
  const bool plus = ((face & 1) == 0) != opposite;
  // The x extent serves for all axes, so the cell must be a cube.
  const double e = M.x() - m.x();
  double c[3];
  int p = 0;
  for (int i = 0; i < 3; ++i) {
    if (i == axis) {
      c[i] = plus ? M[i] : m[i];
    } else {
      // The first axis that is not the face's own takes a, the second takes b: on face 2 (+Y), a
      // runs along x and b along z.
      c[i] = m[i] + (p == 0 ? a : b) * e;
      ++p;
    }
  }
  return CVertex(c[0], c[1], c[2]);
}

double squaredLength(const CVertex& v) { return v.dot(v); }

}  // namespace

bool sampleFacePoint(const IntersectionCube& cube, const CBox& cell, int face, double a, double b,
                     CVertex& position, CVertex& normal) {
  const CVertex m = cell.corner(0, 0, 0), M = cell.corner(1, 1, 1);
  const double e = M.x() - m.x();
  const CVertex c = cell.center;
  const CVertex P = facePoint(m, M, face, a, b, false);
  const CVertex Q = facePoint(m, M, face, a, b, true);
  const CVertex n = inwardDirection(face);
  const CVertex minusN = n * -1.0;
  // Accepts hits less than two cell edges from the cell's centre: for an edge of 0.25, closer than
  // 0.5. Without this limit a ray could bring back a distant part of the surface.
  auto near = [&](const CVertex& hit) { return squaredLength(hit - c) < 4.0 * e * e; };

  // Ray A from the face point inward, B outward, C from the opposite face outward.
  CVertex hitA, nA, hitB, nB, hitC, nC;
  // All three tests ask the same of the surface: its normal must have a positive component along
  // the face's outward direction. Ray A travels inward, so its dot product is negative, whereas B
  // and C travel outward and need a positive one.
  const bool A = cube.nextHit(P, n, hitA, nA) && n.dot(nA) < 0.0 && near(hitA);
  const bool B = cube.nextHit(P, minusN, hitB, nB) && minusN.dot(nB) > 0.0 && near(hitB);
  const bool C = cube.nextHit(Q, minusN, hitC, nC) && minusN.dot(nC) > 0.0 && near(hitC);
  if (!A && !B && !C) return false;

  // A or C inside the cell first, else the accepted hit nearest to the face point.
  int chosen;
  // Rays A and C both cross the cell, from opposite sides. A hit of A inside wins even if C's
  // inside hit lies nearer to the face point.
  if (A && cell.contains(hitA)) {
    chosen = 0;
  } else if (C && cell.contains(hitC)) {
    chosen = 2;
  } else {
    // A rejected ray gets the largest distance and cannot win, since at least one ray was
    // accepted. C is measured from P as well, although it started at Q, so that the three
    // distances compare.
    const double dA = A ? (hitA - P).length() : DBL_MAX;
    const double dB = B ? (hitB - P).length() : DBL_MAX;
    const double dC = C ? (hitC - P).length() : DBL_MAX;
    // A must be strictly nearest; on equal distances B wins over A and C, and C wins over A.
    chosen = (dA < dC && dA < dB) ? 0 : (dC < dB ? 2 : 1);
  }
  position = chosen == 0 ? hitA : (chosen == 1 ? hitB : hitC);
  normal = chosen == 0 ? nA : (chosen == 1 ? nB : nC);
  return true;
}

// Copies reach just one texel beyond the valid area, because a filled neighbour stays invalid and
// is not a source itself. Where several valid texels border the same invalid one, the last in row
// order decides: the one below overwrites what the one above had copied.
void fixupBilinearTile(Vantor::Memory::Array2D<TileTexel>& tileMap,
                       Vantor::Memory::Array2D<Tuple3f>& normals, int x0, int y0, int size) {
  static const int kOffsets[5][2] = {{-1, 0}, {0, -1}, {0, 0}, {0, 1}, {1, 0}};  // (row, column)
  for (int r = 0; r < size; ++r) {
    for (int k = 0; k < size; ++k) {
      const TileTexel t = tileMap(x0 + k, y0 + r);
      if (!(float(t[3]) > 0.0f)) continue;
      for (const auto& o : kOffsets) {
        const int rr = r + o[0], kk = k + o[1];
        // Staying inside the tile keeps the samples of adjacent tiles intact and lets tiles be
        // fixed up in parallel.
        if (rr < 0 || rr >= size || kk < 0 || kk >= size) continue;
        TileTexel& nb = tileMap(x0 + kk, y0 + rr);
        // Also skips the {0, 0} offset, since the source texel is valid.
        if (float(nb[3]) > 0.0f) continue;
        nb[0] = t[0];
        nb[1] = t[1];
        nb[2] = t[2];
        normals(x0 + kk, y0 + rr) = normals(x0 + k, y0 + r);
      }
    }
  }
}

TileStatistics tileStatistics(const Vantor::Memory::Array2D<TileTexel>& tileMap,
                              const std::vector<const TileInfo*>& records, unsigned threads) {
  // The valid texels of each tile, counted in parallel, then summed in record order.
  struct TileCount {
    int unique = 0, replicated = 0;
  };
  // One list per record, appended to by the single iteration that handles that record, so the
  // threads share no counter.
  std::vector<std::vector<TileCount>> counts(records.size());
  Vantor::System::parallelFor(int64_t(records.size()), threads, [&](int64_t r, unsigned) {
    const TileInfo* t = records[size_t(r)];
    const int n = t->size;
    for (int f = 0; f < 6; ++f) {
      if (((t->leaf.fid >> f) & 1) == 0) continue;
      TileCount c;
      for (int j = 0; j < n; ++j) {
        for (int k = 0; k < n; ++k) {
          if (float(tileMap(t->x + f * n + k, t->y + j)[3]) != 1.0f) continue;
          // The last row and column are shared with the neighbouring cell.
          ++(k < n - 1 && j < n - 1 ? c.unique : c.replicated);
        }
      }
      counts[size_t(r)].push_back(c);
    }
  });
  // Added up on one thread in record order, so that the rounding of the coverage sum does not
  // depend on how the work was divided.
  TileStatistics s;
  for (size_t r = 0; r < records.size(); ++r) {
    const int n = records[r]->size;
    for (const TileCount& c : counts[r]) {
      s.tot += double(n) * n;
      s.stored += double(n) * n;
      s.unique += c.unique;
      s.replicated += c.replicated;
      // The divisor includes the shared row and column, so a completely valid tile stays below 1:
      // size 5 reaches 16 / 25 = 0.64.
      const double coverage = double(c.unique) / (double(n) * n);
      if (coverage < s.minCoverage) s.minCoverage = coverage;
      if (coverage > s.maxCoverage) s.maxCoverage = coverage;
      s.sumCoverage += coverage;
      ++s.count;
      s.used += c.unique;
    }
  }
  // Black texels per row, summed in row order.
  std::vector<int> black(size_t(std::max(tileMap.ysize(), 0)));
  // Each iteration counts into its own row's entry, so no two threads write the same one.
  Vantor::System::parallelFor(tileMap.ysize(), threads, [&](int64_t y, unsigned) {
    for (int x = 0; x < tileMap.xsize(); ++x)
      if (float(tileMap(x, int(y))[3]) == 0.0f) ++black[size_t(y)];
  });
  for (int b : black) s.black += b;
  s.texels = double(tileMap.xsize()) * tileMap.ysize();
  return s;
}

void printTileStatistics(const TileStatistics& s) {
  // Exact comparison of doubles works here because both sides were built from the same
  // whole-number additions.
  VANTOR_ASSERT_TEXT(s.stored == s.tot, "stored_pix == tot");
  VANTOR_ASSERT_TEXT(s.unique == s.used, "tot_def == used_pix");
  const double unique = s.unique * 100.0 / s.tot;
  std::fprintf(stderr, "          stored pixels = %f, used pixels = %f\n", s.stored, s.used);
  std::fprintf(stderr, "     ==>> total pixel coverage         %1.1f %% <<==\n",
               (s.replicated + s.unique) * 100.0 / s.tot);
  std::fprintf(stderr, "     ==>>       pixel replication      %1.1f %% <<==\n",
               s.replicated * 100.0 / s.tot);
  std::fprintf(stderr, "     ==>>       unique pixels          %1.1f %% <<==\n", unique);
  std::fprintf(stderr, "     ==>>       pixel overhead         %1.1f %% <<==\n", 100.0 - unique);
  // With no tile counted, the minimum and maximum still hold their start values and the average
  // would divide by zero.
  if (s.count > 0) {
    std::printf("[%s] min = %f, max = %f, avg = %f, num = %d\n", "cov", s.minCoverage,
                s.maxCoverage, s.sumCoverage / s.count, s.count);
    std::fflush(stdout);
  }
  std::fprintf(stderr, "percent black = %g\n", s.black * 100.0 / s.texels);
}

void TileMaps::allocateTileMaps(int width, int height) {
  tileMap = Vantor::Memory::Array2D<TileTexel>();
  tileMap.allocate(width, height);
  // A zero fourth component marks a texel as not yet sampled. sampleTile keeps texels that are
  // already valid, so leftovers from an earlier layout would block new samples.
  tileMap.fill(TileTexel(0.0f, 0.0f, 0.0f, 0.0f));
  normals = Vantor::Memory::Array2D<Tuple3f>();
  normals.allocate(width, height);
  normals.fill(Tuple3f(0.0f, 0.0f, 0.0f));
}

TileTexel TileMaps::texelAt(int x, int y) const {
  // Only y is checked; x must lie within the map's width.
  return y < tileMap.ysize() ? tileMap(x, y) : TileTexel(0.0f, 0.0f, 0.0f, 0.0f);
}

Tuple3f TileMaps::normalAt(int x, int y) const {
  return y < normals.ysize() ? normals(x, y) : Tuple3f(0.0f, 0.0f, 0.0f);
}

void sampleTile(const IntersectionCube& cube, TileInfo& record, TileMaps& maps) {
  const LeafRef& owner = record.leaf;
  CPaintNode::LeafData& data = owner.node->leafData(owner.ijk[0], owner.ijk[1], owner.ijk[2]);
  data.tileX = float(record.x);
  data.tileY = float(record.y);
  data.u = uint8_t(record.u);
  data.v = uint8_t(record.v);
  VANTOR_CALLER(maps.uvMap(record.u, record.v) = uvTexel(record));

  // The using list: the leaves linked to the owner, theirs in turn, the owner last.
  std::vector<LeafRef> usingTile(data.referencedBy.begin(), data.referencedBy.end());
  // Other leaves may share a tile only if its owner has a single face.
  VANTOR_ASSERT_TEXT(
      usingTile.empty() || owner.node->numFacesUsed(owner.ijk[0], owner.ijk[1], owner.ijk[2]) == 1,
      "usingTile.empty() || tnfo.leaf.node->numFacesUsed(fid) == 1");
  // The list grows while it is walked, hence the index and the copy of the element: push_back may
  // reallocate and would invalidate iterators and references.
  for (size_t n = 0; n < usingTile.size(); ++n) {
    const LeafRef L = usingTile[n];
    for (const LeafRef& R : L.node->leafData(L.ijk[0], L.ijk[1], L.ijk[2]).referencedBy)
      if (!R.sameLeaf(L)) usingTile.push_back(R);
  }
  usingTile.push_back(owner);

  const int s = record.size;
  // The faces come from the node here, while pack reserved slots by record.leaf.fid. The two sets
  // must agree, or samples land outside the brood's place.
  const int fid = owner.node->leafFid(owner.ijk[0], owner.ijk[1], owner.ijk[2]);
  for (int f = 0; f < 6; ++f) {
    if (((fid >> f) & 1) == 0) continue;
    try {
      for (const LeafRef& N : usingTile) {
        const CBox cell = N.node->childBox(N.ijk[0], N.ijk[1], N.ijk[2]);
        for (int j = 0; j < s; ++j) {
          for (int k = 0; k < s; ++k) {
            const int tx = record.x + f * s + k, ty = record.y + j;
            TileTexel& texel = maps.tileMap(tx, ty);
            // The leaves are tried in list order, and the first valid sample stays. An invalid one
            // does not block the texel, so a later leaf may replace it.
            if (float(texel[3]) > 0.0f) continue;
            CVertex position, normal;
            // Dividing by s - 1 puts the first and last texels exactly on the cell's edges: s = 5
            // gives 0, 0.25, 0.5, 0.75 and 1. Neighbouring cells therefore sample the same points
            // along a shared edge.
            if (!sampleFacePoint(cube, cell, f, double(k) / (s - 1), double(j) / (s - 1), position,
                                 normal)) {
              continue;
            }
            // A point whose normal belongs mainly to another face is still stored, but marked
            // invalid. The texel then has a position, while fix-up and later leaves remain free to
            // overwrite it.
            const float valid = dominantDirection(normal) == (1 << f) ? 1.0f : 0.0f;
            texel = TileTexel(float(position.x()), float(position.y()), float(position.z()), valid);
            maps.normals(tx, ty) = Tuple3f(float(normal.x()), float(normal.y()), float(normal.z()));
          }
        }
      }
    } catch (const Vantor::Errors::Fatal& e) {
      std::fprintf(stderr, "\n\n%d %d, +%d(%d), %d faces, [%d %d]\n", record.x, record.y, f, f * s,
                   numFaces(uint8_t(fid)), maps.tileMap.xsize(), maps.tileMap.ysize());
      std::fprintf(stderr, "%d: ", fid);
      for (int b = 0; b < 6; ++b) std::fputc(((fid >> b) & 1) != 0 ? 'x' : '.', stderr);
      std::fprintf(stderr, "\n%s\n", e.message());
      Vantor::Errors::rethrowWithCaller(e, __FILE__, __LINE__);
    }
  }
}

void sampleTiles(const IntersectionCube& cube, const std::vector<TileInfo*>& order, TileMaps& maps,
                 unsigned threads) {
  Vantor::System::Timer timer("[TileManager - tile sampling]");
  std::fprintf(stderr, "[TileManager] sampling tiles ");
  Vantor::System::ProgressBar::start(int(order.size()));
  // Threads may take the records in any order, because one record's result does not depend on the
  // texels of another.
  Vantor::System::parallelFor(
      int64_t(order.size()), threads,
      [&](int64_t r, unsigned) { sampleTile(cube, *order[size_t(r)], maps); },
      [](int64_t done) { Vantor::System::ProgressBar::update(int(done)); });
  Vantor::System::ProgressBar::update(int(order.size()));
  Vantor::System::ProgressBar::end();
  timer.stop();
}

// Run it after the record's tiles are sampled; before that there are no valid texels to copy from.
void fixupLeafTiles(const TileInfo& record, TileMaps& maps) {
  VANTOR_CALLER({
    const LeafRef& leaf = record.leaf;
    const int fid = leaf.node->leafFid(leaf.ijk[0], leaf.ijk[1], leaf.ijk[2]);
    for (int f = 0; f < 6; ++f)
      if (((fid >> f) & 1) != 0)
        fixupBilinearTile(maps.tileMap, maps.normals, record.x + f * record.size, record.y,
                          record.size);
  });
}

void fixupAllTiles(const std::vector<const TileInfo*>& records, TileMaps& maps, unsigned threads) {
  std::fprintf(stderr, "fixing up bilinear ");
  Vantor::System::ProgressBar::start(int(records.size()));
  Vantor::System::parallelFor(
      int64_t(records.size()), threads,
      [&](int64_t r, unsigned) { fixupLeafTiles(*records[size_t(r)], maps); },
      [](int64_t done) { Vantor::System::ProgressBar::update(int(done)); });
  Vantor::System::ProgressBar::update(int(records.size()));
  Vantor::System::ProgressBar::end();
}
