/*
 * Rasterises the mesh's triangles in uv space and colours each covered texel with the paint at the
 * matching surface point. bakePaint reads the paint map once, then for each triangle turns texel
 * centres into corner weights and the weights into a point and a normal, for which shownPaint
 * looks up the colour. A coverage map per material runs beside the images: it counts overlaps and
 * tells dilateTexture at the end which texels were painted.
 */
#include "app/commands/PaintBake.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/commands/FileNames.h"
#include "app/commands/TextureDilation.h"
#include "tiles/PaintLookup.h"
#include "vantor/Errors/Errors.h"

namespace {

using Vantor::Image::ImageRGB;
using Vantor::Math::Tuple4b;

// The paint the window shows at surface point p with normal n: the lookup's texel
// coordinates, sampled bilinearly between texel centres (the paint map's linear
// magnification); the outside grey where no leaf holds p.
ImageRGB::Pixel shownPaint(CPaintTree& tree, const Vantor::Memory::Array2D<Tuple4b>& paint,
                           const CVertex& p, const CVertex& n) {
  TilePlace place;
  if (!tilePlace(*tree.root(), tree.tileManager(), p, n, place))
    return ImageRGB::Pixel(kOutsideLeafGrey, kOutsideLeafGrey, kOutsideLeafGrey);
  const TileInfo& t = *place.tile;
  // The faces of a tile lie side by side in the map: x 64, size 16, face 2 and offset 3.25 give
  // column 99.25, a blend of 0.75 of texel 99 and 0.25 of texel 100.
  const double column = t.x + place.face * t.size + place.offsets[0];
  const double row = t.y + place.offsets[1];
  const int x0 = int(std::floor(column)), y0 = int(std::floor(row));
  const double fx = column - x0, fy = row - y0;
  // At the last column or row the neighbour is the texel itself, which keeps the read inside the
  // map.
  const int x1 = std::min(x0 + 1, paint.xsize() - 1), y1 = std::min(y0 + 1, paint.ysize() - 1);
  ImageRGB::Pixel out;
  for (int c = 0; c < 3; ++c) {
    const double v = (1 - fx) * (1 - fy) * paint(x0, y0)[c] + fx * (1 - fy) * paint(x1, y0)[c] +
                     (1 - fx) * fy * paint(x0, y1)[c] + fx * fy * paint(x1, y1)[c];
    out[c] = uint8_t(std::lround(std::clamp(v, 0.0, 255.0)));
  }
  return out;
}

// Twice the signed area of (a, b, c) in the plane.
double edge(const double* a, const double* b, const double* c) {
  return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// Whether the edge from a to b is a top or left edge of a counter-clockwise triangle
// (rows down): the edges whose texel centres the triangle owns.
bool topLeft(const double* a, const double* b) {
  // Two neighbours run along their shared edge in opposite directions, and exactly one direction
  // passes this test, so one of them owns a centre on the edge.
  return (a[1] == b[1] && b[0] < a[0]) || b[1] > a[1];
}

}  // namespace

std::vector<BakedTexture> bakePaint(const Mesh& mesh, CPaintTree& tree, int width, int height,
                                    bool smoothNormals, int dilation, const std::string& name) {
  if (!mesh.hasTexCoords()) {
    Vantor::Errors::fatal(
        "%s: the model has no texture coordinates to bake into; --export FILE.glb gives a "
        "textured model without them",
        name.c_str());
  }
  Vantor::Memory::Array2D<Tuple4b> paint;
  tree.readPaint(paint);
  // At least one texture, so a mesh without material names bakes into a single unnamed one.
  const size_t materials = std::max<size_t>(1, mesh.materialNames().size());
  std::vector<BakedTexture> baked(materials);
  std::vector<std::vector<uint8_t>> filled(materials);
  for (size_t m = 0; m < materials; ++m) {
    baked[m].material = mesh.materialNames().empty() ? "" : mesh.materialNames()[m];
    baked[m].image = ImageRGB(width, height, 0);
    filled[m].assign(size_t(width) * size_t(height), 0);
  }

  const std::vector<CPolygon> polygons = mesh.polygonList(smoothNormals);
  for (int32_t i = 0; i < mesh.triangleCount(); ++i) {
    const size_t m = std::min<size_t>(mesh.triangleMaterial(i), materials - 1);
    BakedTexture& out = baked[m];
    ++out.triangles;
    // The corners in texel space (rows down), counter-clockwise there.
    double uv[3][2];
    int order[3] = {0, 1, 2};
    for (int c = 0; c < 3; ++c) {
      const MeshVertex& v = mesh.vertex(int32_t(mesh.triangle(i).v[c]));
      uv[c][0] = double(v.uv[0]) * width;
      uv[c][1] = (1.0 - double(v.uv[1])) * height;
    }
    const double area = edge(uv[0], uv[1], uv[2]);
    // A triangle with no uv area, or with coordinates that are not finite, has no usable weights,
    // as they are divided by the area below; it is still counted in triangles.
    if (area == 0.0 || !std::isfinite(area)) continue;
    // After the swap the area is positive, so the three edge values of an inside point are
    // positive too.
    if (area < 0) std::swap(order[1], order[2]);
    const double* a = uv[order[0]];
    const double* b = uv[order[1]];
    const double* c = uv[order[2]];
    const double full = std::fabs(area);
    // The box is cut to the image, so the parts of a triangle with uv outside 0 to 1 are dropped,
    // not wrapped around.
    const int x0 = std::max(0, int(std::floor(std::min({a[0], b[0], c[0]}))));
    const int x1 = std::min(width - 1, int(std::ceil(std::max({a[0], b[0], c[0]}))));
    const int y0 = std::max(0, int(std::floor(std::min({a[1], b[1], c[1]}))));
    const int y1 = std::min(height - 1, int(std::ceil(std::max({a[1], b[1], c[1]}))));
    const CPolygon& poly = polygons[size_t(i)];
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const double q[2] = {x + 0.5, y + 0.5};
        const double w0 = edge(b, c, q), w1 = edge(c, a, q), w2 = edge(a, b, q);
        const bool inside = (w0 > 0 || (w0 == 0 && topLeft(b, c))) &&
                            (w1 > 0 || (w1 == 0 && topLeft(c, a))) &&
                            (w2 > 0 || (w2 == 0 && topLeft(a, b)));
        if (!inside) continue;
        // The weights of the corners in their own order.
        double weight[3];
        // Each edge value belongs to the corner opposite that edge, and the three add up to full:
        // 2 of 8 weighs 0.25. Indexing by order undoes the swap, since the polygon's corners are
        // read in the mesh's own order.
        weight[order[0]] = w0 / full;
        weight[order[1]] = w1 / full;
        weight[order[2]] = w2 / full;
        CVertex p(0, 0, 0), n(0, 0, 0);
        for (int k = 0; k < 3; ++k) {
          p = p + poly.vertex(k) * weight[k];
          n = n + poly.normal(k) * weight[k];
        }
        uint8_t& flag = filled[m][size_t(y) * size_t(width) + size_t(x)];
        if (flag != 0) ++out.writtenTwice;
        if (flag == 0) ++out.written;
        flag = 1;
        out.image.pixel(x, y) = shownPaint(tree, paint, p, n);
      }
    }
  }
  // Runs after the last triangle because it relies on the finished coverage map.
  for (size_t m = 0; m < materials; ++m) dilateTexture(baked[m].image, filled[m], dilation);
  return baked;
}

std::string bakedFileName(const std::string& file, const std::string& material) {
  if (material.empty()) return file;
  std::string safe;
  // A material "Skin 1" for out.png gives out_Skin_1.png.
  for (const unsigned char c : material)
    safe += std::isalnum(c) || c == '-' || c == '_' ? char(c) : '_';
  return withoutExtension(file) + "_" + safe + ".png";
}
