// Paint carried between builds of the bundled knot made on the CPU alone: a paint of
// depth 8 resampled into a depth-6 build and back comes back within the loss of the
// coarser sampling, and all but a few valid texels (points near a leaf's edge that the
// other build's leaves leave out) find old paint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "mesh/Mesh.h"
#include "mesh/MeshTriangles.h"
#include "painttree/SurfaceOctree.h"
#include "tiles/PaintResample.h"

namespace {

using Vantor::Math::Tuple4b;

struct Build {
  std::unique_ptr<SurfaceOctree> surface;
  CPaintTree& tree() const { return *surface->tree; }
  PaintSource source(const LayerImage& paint) const {
    return PaintSource{tree().root(), &tree().tileManager(), &tree().maps(), &paint};
  }
  int size() const { return tree().maps().tileMap.xsize(); }
};

Build buildKnot(const Mesh& mesh, int depth) {
  OctreeSettings settings;
  settings.maxDepth = depth;
  settings.cpuOnly = true;
  testing::internal::CaptureStderr();
  Build b{buildSurfaceOctree(MeshTriangles(mesh, false), 4u << depth, settings)};
  testing::internal::GetCapturedStderr();
  return b;
}

// A smooth paint: the colour of each texel is its surface point, scaled to 0..255.
LayerImage pointPaint(const Build& b) {
  LayerImage paint;
  paint.allocate(b.size(), b.size());
  for (int y = 0; y < b.size(); ++y) {
    for (int x = 0; x < b.size(); ++x) {
      const TileTexel t = b.tree().maps().texelAt(x, y);
      auto level = [](float c) { return uint8_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
      paint(x, y) = Tuple4b(level(float(t[0])), level(float(t[1])), level(float(t[2])),
                            float(t[3]) > 0.5f ? 255 : 0);
    }
  }
  return paint;
}

LayerImage grey(const Build& b) {
  LayerImage paint;
  paint.allocate(b.size(), b.size());
  paint.fill(Tuple4b(128, 128, 128, 0));
  return paint;
}

// The mean and the largest channel difference over the valid texels of `b`.
void difference(const Build& b, const LayerImage& x, const LayerImage& y, double& mean,
                int& worst) {
  double sum = 0.0;
  int64_t n = 0;
  worst = 0;
  for (int j = 0; j < b.size(); ++j) {
    for (int i = 0; i < b.size(); ++i) {
      if (!(float(b.tree().maps().texelAt(i, j)[3]) > 0.5f)) continue;
      for (int c = 0; c < 3; ++c) {
        const int d = std::abs(int(x(i, j)[c]) - int(y(i, j)[c]));
        sum += d;
        worst = std::max(worst, d);
        ++n;
      }
    }
  }
  mean = sum / double(std::max<int64_t>(1, n));
}

TEST(Resample, ADepth8PaintComesBackFromADepth6BuildWithinTheCoarserSamplingsLoss) {
  const Mesh mesh(QUILTMAP_SOURCE_DIR "/models/knot.mesh");
  const Build fine = buildKnot(mesh, 8), coarse = buildKnot(mesh, 6);
  const LayerImage start = pointPaint(fine);

  // Depth 8 into depth 6 and back.
  LayerImage down = grey(coarse);
  const ResampleReport toCoarse = resamplePaint(fine.source(start), coarse.tree().maps(), down);
  LayerImage back = grey(fine);
  const ResampleReport toFine = resamplePaint(coarse.source(down), fine.tree().maps(), back);
  std::printf("without old paint: %lld of %lld texels at depth 6, %lld of %lld at depth 8\n",
              static_cast<long long>(toCoarse.missed), static_cast<long long>(toCoarse.texels),
              static_cast<long long>(toFine.missed), static_cast<long long>(toFine.texels));
  EXPECT_GT(toCoarse.texels, 0);
  EXPECT_LE(toCoarse.missed * 500, toCoarse.texels);
  EXPECT_LE(toFine.missed * 500, toFine.texels);

  // The loss of the coarser sampling alone: the paint made at depth 6 read at depth 8.
  LayerImage direct = grey(fine);
  resamplePaint(coarse.source(pointPaint(coarse)), fine.tree().maps(), direct);
  double mean = 0.0, directMean = 0.0;
  int worst = 0, directWorst = 0;
  difference(fine, back, start, mean, worst);
  difference(fine, direct, start, directMean, directWorst);
  std::printf(
      "depth 8 -> 6 -> 8: mean %.2f, largest %d levels; depth 6 read at 8: mean %.2f, "
      "largest %d\n",
      mean, worst, directMean, directWorst);
  EXPECT_LE(mean, directMean + 1.0);
  EXPECT_LE(worst, directWorst + 8);
}

}  // namespace
