/*
 * Brings the paint of a map file into the layout of the octree in use. The build recorded in the
 * file is compared with runningBuild, and the outcome is a plain read, a refusal or a resampling
 * through a second octree made with the recorded settings. The image goes back to the caller, and
 * `note` is written only when paint was resampled.
 */
#include "app/commands/PaintMapBuilds.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/startup/Options.h"
#include "mesh/MeshTriangles.h"
#include "painttree/SurfaceOctree.h"
#include "tiles/PaintResample.h"
#include "vantor/Errors/Errors.h"

// Only the file name of the model is kept, for messages; whether two builds share a model is
// decided by the hash.
PaintMapBuild runningBuild(const Application& app) {
  PaintMapBuild b;
  b.modelName = std::filesystem::path(app.session.modelPath).filename().string();
  b.modelHash = app.session.modelHash;
  b.maxDepth = g_MaxDepth;
  b.maxres = app.buildMaxres;
  b.minCoverage = g_MinCoverage;
  b.tileRes = g_TileRes;
  b.smoothNormals = g_SmoothNormals;
  return b;
}

PaintTargets::Image paintMapForThisBuild(const Application& app, const char* fileName,
                                         std::string& note) {
  PaintMap& paint = g_PaintTree->paintMap();
  // The width is used for both sides, here and for the old map below.
  const int size = paint.target(0)->width();
  const bool opaque = paint.layers().settings(paint.layers().current()).opaque;
  const uint8_t rgbAlpha = opaque ? 0 : 255;
  const std::optional<PaintMapBuild> made = readPaintMapBuild(fileName);
  const PaintMapBuild now = runningBuild(app);
  // Past this line `made` holds a value, which the dereferences below rely on.
  if (!made || sameLayout(*made, now)) return readPaintImage(fileName, size, size, rgbAlpha);
  if (made->modelHash != now.modelHash) {
    Vantor::Errors::fatal(
        "PaintMap::load - %s was painted on %s (hash %s), not on this model %s "
        "(hash %s)",
        fileName, made->modelName.c_str(), made->modelHash.c_str(), now.modelName.c_str(),
        now.modelHash.c_str());
  }

  // The build that made the map, again, on the CPU alone.
  std::fprintf(stderr,
               "[Paint map] %s was made at depth %d (maxres %d, mincov %.2f): making that "
               "build again on the CPU\n",
               fileName, made->maxDepth, made->maxres, made->minCoverage);
  const auto start = std::chrono::steady_clock::now();
  OctreeSettings settings;
  settings.maxDepth = made->maxDepth;
  settings.minCoverage = float(made->minCoverage);
  settings.surfaceName = now.modelName;
  settings.cpuOnly = true;
  // Rebuilding from g_Mesh is valid because the hashes matched above. The normals setting comes
  // from the file, since the lookup has to repeat the old build and not this one. `old` and
  // `oldPaint` must outlive resamplePaint, which gets pointers into both.
  const std::unique_ptr<SurfaceOctree> old =
      buildSurfaceOctree(MeshTriangles(*g_Mesh, made->smoothNormals),
                         uint32_t(buildResolution(made->maxDepth, made->maxres)), settings);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const int oldSize = old->tree->maps().tileMap.xsize();
  // Read at the old build's size, as the file's texels are laid out for that octree.
  const PaintTargets::Image oldPaint = readPaintImage(fileName, oldSize, oldSize, rgbAlpha);

  // Each texel of this build takes the old paint at its point.
  PaintTargets::Image image;
  // Filled with the layer's present paint first, so that a texel the resampling misses still has a
  // value to keep.
  paint.readLayer(image);
  const ResampleReport report = resamplePaint(
      PaintSource{old->tree->root(), &old->tree->tileManager(), &old->tree->maps(), &oldPaint},
      g_PaintTree->maps(), image, !opaque);
  char line[512];
  // A very long file name is cut to fit the buffer.
  std::snprintf(line, sizeof line,
                "[Paint map] %s resampled from depth %d to depth %d: made again on the CPU in "
                "%.2f s; %lld of %lld texels found no old paint",
                fileName, made->maxDepth, now.maxDepth, seconds,
                static_cast<long long>(report.missed), static_cast<long long>(report.texels));
  note = line;
  return image;
}
