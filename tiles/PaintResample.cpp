/*
 * Fills a new build's paint from an old build's by looking up, for each texel's surface point and
 * normal, the old texel there.
 */
#include "tiles/PaintResample.h"

#include "tiles/PaintLookup.h"

ResampleReport resamplePaint(const PaintSource& old, const TileMaps& maps, LayerImage& paint,
                             bool withAlpha) {
  ResampleReport report;
  const int oldSize = old.paint->xsize();
  for (int y = 0; y < paint.ysize(); ++y) {
    for (int x = 0; x < paint.xsize(); ++x) {
      const TileTexel t = maps.texelAt(x, y);
      const bool valid = float(t[3]) > 0.5f;
      const CVertex p{float(t[0]), float(t[1]), float(t[2])};
      // Texels outside every tile hold the point 0.
      if (!valid && p[0] == 0.0 && p[1] == 0.0 && p[2] == 0.0) continue;
      // Margin texels are painted too but not counted, so missed never exceeds texels.
      if (valid) ++report.texels;
      const Vantor::Math::Tuple3f n = maps.normalAt(x, y);
      int ox = 0, oy = 0;
      // The bounds are tested only once paintTexel has succeeded.
      if (!paintTexel(*old.root, *old.tiles, p, CVertex(n[0], n[1], n[2]), ox, oy) || ox < 0 ||
          oy < 0 || ox >= oldSize || oy >= old.paint->ysize()) {
        if (valid) ++report.missed;
        continue;
      }
      const Vantor::Math::Tuple4b& from = (*old.paint)(ox, oy);
      // Without `withAlpha` the alpha already in `paint` stays.
      for (int c = 0; c < (withAlpha ? 4 : 3); ++c) paint(x, y)[c] = from[c];
    }
  }
  return report;
}
