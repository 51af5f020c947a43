#include "tiles/PaintMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "octree/FaceDirections.h"
#include "platform/cg/CgGL.h"
#include "tiles/AdaptiveFixup.h"
#include "tiles/CellsFile.h"
#include "vantor/Errors/Errors.h"
#include "vantor/GPUTex/Tex2D.h"
#include "vantor/Image/ImageFormat.h"
#include "vantor/System/Parallel.h"
#include "vantor/System/Progress.h"

using Vantor::Math::Tuple4b;

namespace {

// The undo history's bounds: past either, the oldest strokes are forgotten.
constexpr int kHistoryStrokes = 256;
constexpr size_t kHistoryBytes = size_t(256) << 20;
// Dabs of one paint pass (the length of Dabs in the paint effect).
constexpr int kDabsPerPass = 32;
// A tile texel holds a surface point less than 2 edges from the centre of the cell of a
// leaf using the tile (the sampling's accepted hits), inside the cell grown by 1.5
// edges; stored in half floats, it may be off by this much more.
constexpr double kSampleGrowth = 1.5;
constexpr double kPositionSlack = 1.0 / 512.0;
// Float rounding of the effect's distances, against the exact points of the tile map.
constexpr double kDistanceSlack = 1e-5;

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

// The steps of PaintMap::fixupTile.
void resampleLeafTiles(const LeafRef& leaf, CPaintNode& root, TileManager& tiles,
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
    if (d < density) neighbours.push_back(neighbourOf(other, d));
  }
  if (!neighbours.empty()) resampleAtCoarserSpacing(record, neighbours, maps.tileMap, image);
}

}  // namespace

PaintMap::PaintMap(const std::string& source, CHrdwTree& gpu)
    : m_Gpu(gpu), m_History(kHistoryStrokes, kHistoryBytes) {
  VANTOR_CALLER(m_PaintEffect.init(source.c_str()));
  Vantor::CgHelpers::CgShader& shader = m_PaintEffect.shader();
  m_TechMain.init(shader, "t_main");
  m_TechInit.init(shader, "t_init");
  m_TechMove.init(shader, "t_move");
  m_TechCoverage.init(shader, "t_coverage");
  struct {
    Vantor::CgHelpers::CgParameter* parameter;
    const char* name;
  } const kParameters[] = {{&m_BrushCenter, "BrushCenter"},
                           {&m_BrushColor, "BrushColor"},
                           {&m_BrushRadius, "BrushRadius"},
                           {&m_TileMapParam, "TileMap"},
                           {&m_Previous, "Previous"},
                           {&m_Src, "Src"},
                           {&m_SrcPos, "SrcPos"},
                           {&m_SrcRes, "SrcRes"},
                           {&m_DstPos, "DstPos"},
                           {&m_SrcScaling, "SrcScaling"},
                           {&m_InvPaintMapSize, "InvPaintMapSize"},
                           {&m_BrushHardness, "BrushHardness"},
                           {&m_BrushOpacity, "BrushOpacity"},
                           {&m_Dabs, "Dabs"},
                           {&m_DabCount, "DabCount"},
                           {&m_Start, "Start"},
                           {&m_Coverage, "Coverage"},
                           {&m_DabBounds, "DabBounds"},
                           {&m_StrokeTag, "StrokeTag"}};
  for (const auto& p : kParameters) p.parameter->init(shader, p.name);
}

void PaintMap::createTargets(int width, int height) {
  // Strokes and steps of older targets mean nothing to the new ones.
  m_StrokeOpen = false;
  m_StrokeTagValue = 255;
  m_StrokeTiles.clear();
  m_StrokeWhole = false;
  m_LastPassTiles.clear();
  m_LastPassWhole = false;
  m_Before = Vantor::Memory::Array2D<Tuple4b>();
  m_After = Vantor::Memory::Array2D<Tuple4b>();
  m_History.clear();
  for (auto& rt : m_CoverageRT) rt = Vantor::Memory::Pointer<Vantor::GPUTex::RenderTarget2D>();
  for (auto& rt : m_PaintRT) {
    // The passes draw no geometry: no depth buffer.
    VANTOR_CALLER(rt = Vantor::GPUTex::createRenderTarget2D(width, height, false));
    glBindTexture(GL_TEXTURE_2D, rt->texture());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    rt->bind();
    glClearColor(0.4f, 0.4f, 0.4f, 0.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT);
    rt->unbind();
  }
  cgGLSetTextureParameter(cgGetNamedParameter(m_Gpu.mainProgram(), "PaintMap"),
                          m_PaintRT[m_CurrentRT]->texture());
}

void PaintMap::setTileMap(GLuint texture) { m_TileMapParam.setTexture(texture); }

void PaintMap::setLayout(CPaintNode* root, const TileManager* tiles, const TileMaps* maps) {
  endStroke();
  m_Root = root;
  m_Tiles = tiles;
  m_FaceTiles.clear();
  m_Pieces.clear();
  m_FirstFaceTile.clear();
  if (root == nullptr || tiles == nullptr || maps == nullptr) {
    m_Root = nullptr;
    return;
  }
  for (const auto& entry : tiles->tiles()) {
    const TileInfo& t = entry.second;
    m_FirstFaceTile[&t] = int(m_FaceTiles.size());
    for (int f = 0; f < 6; ++f) {
      if (((t.leaf.fid >> f) & 1) == 0) continue;
      FaceTile face;
      face.box.rect = {t.x + f * t.size, t.y, t.size, t.size};
      face.firstPiece = int(m_Pieces.size());
      for (int y = 0; y < t.size; y += kPiece) {
        for (int x = 0; x < t.size; x += kPiece) {
          m_Pieces.push_back(pointBox({face.box.rect.x + x, t.y + y, std::min(kPiece, t.size - x),
                                       std::min(kPiece, t.size - y)},
                                      *maps));
        }
      }
      face.pieces = int(m_Pieces.size()) - face.firstPiece;
      for (int p = face.firstPiece; p < face.firstPiece + face.pieces; ++p) {
        for (int a = 0; a < 3; ++a) {
          face.box.lo[a] = std::min(face.box.lo[a], m_Pieces[size_t(p)].lo[a]);
          face.box.hi[a] = std::max(face.box.hi[a], m_Pieces[size_t(p)].hi[a]);
        }
      }
      m_FaceTiles.push_back(face);
    }
  }
}

PaintMap::PointBox PaintMap::pointBox(const Vantor::Math::PixelRect& rect, const TileMaps& maps) {
  PointBox box;
  box.rect = rect;
  for (int y = rect.y; y < rect.y + rect.h; ++y) {
    for (int x = rect.x; x < rect.x + rect.w; ++x) {
      const TileTexel& texel = maps.tileMap(x, y);
      const float p[3] = {float(texel[0]), float(texel[1]), float(texel[2])};
      if (p[0] == 0.0f && p[1] == 0.0f && p[2] == 0.0f) continue;
      for (int a = 0; a < 3; ++a) {
        box.lo[a] = std::min(box.lo[a], p[a]);
        box.hi[a] = std::max(box.hi[a], p[a]);
      }
    }
  }
  return box;
}

bool PaintMap::meets(const PointBox& box, const double centre[3], double radius) {
  double d2 = 0.0;
  for (int a = 0; a < 3; ++a) {
    const double gap =
        std::max({0.0, double(box.lo[a]) - centre[a], centre[a] - double(box.hi[a])});
    d2 += gap * gap;
  }
  return d2 <= radius * radius;
}

void PaintMap::showPaint() {
  if (m_PaintRT[0].isNull()) return;
  const GLuint shown = m_PaintRT[1 - m_CurrentRT]->texture();
  glBindTexture(GL_TEXTURE_2D, shown);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  cgGLSetTextureParameter(cgGetNamedParameter(m_Gpu.mainProgram(), "PaintMap"), shown);
}

void PaintMap::swapPaint() {
  m_CurrentRT = 1 - m_CurrentRT;
  showPaint();
}

void PaintMap::paintStroke(const Brush& brush) {
  endStroke();
  paintDabs(brush, {DabCentre{brush.center[0], brush.center[1], brush.center[2]}}, false);
  endStroke();
}

void PaintMap::paintDabs(const Brush& brush, const std::vector<DabCentre>& centres, bool mirror) {
  if (m_PaintRT[0].isNull() || m_PaintRT[1].isNull() || centres.empty()) return;
  if (!m_StrokeOpen) beginStroke();
  const float inv = 1.0f / 255.0f;
  m_BrushCenter.set(float(centres[0][0]), float(centres[0][1]), float(centres[0][2]));
  m_BrushRadius.set(float(brush.radius));
  m_BrushColor.set(float(brush.color[0]) * inv, float(brush.color[1]) * inv,
                   float(brush.color[2]) * inv);
  m_BrushHardness.set(float(brush.hardness));
  m_BrushOpacity.set(float(brush.opacity));

  std::vector<DabCentre> dabs = centres;
  if (mirror)
    for (const DabCentre& c : centres) dabs.push_back(mirrored(c));
  for (size_t first = 0; first < dabs.size(); first += kDabsPerPass)
    paintDabPass(&dabs[first], int(std::min(dabs.size() - first, size_t(kDabsPerPass))),
                 brush.radius);
}

void PaintMap::beginStroke() {
  const int w = m_PaintRT[0]->width(), h = m_PaintRT[0]->height();
  bool fresh = m_StrokeTagValue == 255;
  for (auto& rt : m_CoverageRT) {
    if (!rt.isNull()) continue;
    VANTOR_CALLER(rt = Vantor::GPUTex::createRenderTarget2D(w, h, false));
    fresh = true;
  }
  // Coverage of another tag is 0: after tag 255, both targets are cleared to tag 0.
  if (fresh) {
    // The window's clear colour is the user's (keys 1 to 3).
    GLfloat clearColour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    for (auto& rt : m_CoverageRT) {
      rt->bind();
      glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      rt->unbind();
    }
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    m_StrokeTagValue = 0;
  }
  ++m_StrokeTagValue;
  m_StrokeTag.set(float(m_StrokeTagValue) / 255.0f);
  // The shown target keeps the start; the passes of the stroke rewrite the other one.
  m_CurrentRT = 1 - m_CurrentRT;
  m_StrokeOpen = true;
}

bool PaintMap::reachedTiles(const DabCentre* centres, int count, double radius,
                            std::set<int>& reached) {
  if (m_WholeMapPasses || m_Root == nullptr) return false;
  const double reach = radius + kPositionSlack;
  std::vector<LeafRef> leaves;
  for (int i = 0; i < count; ++i) {
    // Texels outside every tile, and invalid ones far from valid ones, hold the point 0.
    const double* c = centres[i].data();
    if (c[0] * c[0] + c[1] * c[1] + c[2] * c[2] <= reach * reach) return false;
    leaves.clear();
    m_Root->collectLeavesNearBall(c, reach, kSampleGrowth, leaves);
    // A leaf without a tile of its own has its samples in its master's tile; of the
    // tile's faces and their pieces, those whose points come near the dab.
    const double near = radius + kDistanceSlack;
    for (const LeafRef& leaf : leaves) {
      const auto found =
          m_Tiles->tiles().find(leaf.node->master(leaf.ijk[0], leaf.ijk[1], leaf.ijk[2]));
      if (found == m_Tiles->tiles().end()) continue;
      const int first = m_FirstFaceTile.at(&found->second);
      for (int f = first; f < first + numFaces(uint8_t(found->second.leaf.fid)); ++f) {
        const FaceTile& face = m_FaceTiles[size_t(f)];
        if (!meets(face.box, c, near)) continue;
        for (int p = face.firstPiece; p < face.firstPiece + face.pieces; ++p)
          if (meets(m_Pieces[size_t(p)], c, near)) reached.insert(p);
      }
    }
  }
  return true;
}

std::vector<Vantor::Math::PixelRect> PaintMap::tileRects(const std::set<int>& pieces) const {
  std::vector<Vantor::Math::PixelRect> rects;
  rects.reserve(pieces.size());
  for (int p : pieces) rects.push_back(m_Pieces[size_t(p)].rect);
  return rects;
}

void PaintMap::paintDabPass(const DabCentre* centres, int count, double radius) {
  float dabs[kDabsPerPass * 4] = {};
  for (int i = 0; i < count; ++i)
    for (int a = 0; a < 3; ++a) dabs[4 * i + a] = float(centres[i][a]);
  cgGLSetParameterArray4f(m_Dabs.handle(), 0, kDabsPerPass, dabs);
  m_DabCount.set(float(count));

  // Texels outside a sphere around all dabs skip them: the box centre and the farthest
  // dab from it, plus the radius and a margin for the float rounding.
  double lo[3], hi[3];
  for (int a = 0; a < 3; ++a) lo[a] = hi[a] = centres[0][a];
  for (int i = 1; i < count; ++i) {
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], centres[i][a]);
      hi[a] = std::max(hi[a], centres[i][a]);
    }
  }
  double mid[3], reach = 0.0;
  for (int a = 0; a < 3; ++a) mid[a] = 0.5 * (lo[a] + hi[a]);
  for (int i = 0; i < count; ++i) {
    double d = 0.0;
    for (int a = 0; a < 3; ++a) d += (centres[i][a] - mid[a]) * (centres[i][a] - mid[a]);
    reach = std::max(reach, std::sqrt(d));
  }
  m_DabBounds.set(float(mid[0]), float(mid[1]), float(mid[2]),
                  float(reach + radius) * 1.001f + 1e-5f);

  // The coverage changes on the tiles the dabs reach (else anywhere). The paint is
  // redrawn there and on the tiles of the previous pass, whose paint that pass mixed
  // by a coverage not yet rounded to the coverage target's 8 bits; so is the coverage,
  // whose other target lacks the previous pass.
  std::set<int> reached;
  const bool some = reachedTiles(centres, count, radius, reached);
  const bool whole = !some || m_LastPassWhole;
  std::set<int> drawn = reached;
  drawn.insert(m_LastPassTiles.begin(), m_LastPassTiles.end());
  const std::vector<Vantor::Math::PixelRect> rects = tileRects(drawn);
  m_StrokeTiles.insert(reached.begin(), reached.end());
  m_StrokeWhole = m_StrokeWhole || !some;
  m_LastPassTiles = std::move(reached);
  m_LastPassWhole = !some;

  m_Start.setTexture(m_PaintRT[m_CurrentRT]->texture());
  m_Coverage.setTexture(m_CoverageRT[m_CurrentCoverage]->texture());
  runPass(m_TechMain, *m_PaintRT[1 - m_CurrentRT], whole ? nullptr : &rects);
  runPass(m_TechCoverage, *m_CoverageRT[1 - m_CurrentCoverage], whole ? nullptr : &rects);
  m_CurrentCoverage = 1 - m_CurrentCoverage;
  showPaint();
}

std::vector<Vantor::Math::PixelRect> PaintMap::strokeRegions() const {
  const int w = m_PaintRT[0]->width(), h = m_PaintRT[0]->height();
  if (m_StrokeWhole) return {{0, 0, w, h}};
  // The blocks the stroke's pieces meet, then runs of them along each row of blocks.
  const int b = PaintHistory::kBlock, bw = (w + b - 1) / b;
  std::set<int> blocks;
  for (const Vantor::Math::PixelRect& r : tileRects(m_StrokeTiles))
    for (int by = r.y / b; by <= (r.y + r.h - 1) / b; ++by)
      for (int bx = r.x / b; bx <= (r.x + r.w - 1) / b; ++bx) blocks.insert(by * bw + bx);
  std::vector<Vantor::Math::PixelRect> regions;
  for (auto it = blocks.begin(); it != blocks.end();) {
    const int first = *it;
    int last = first;
    for (++it; it != blocks.end() && *it == last + 1 && *it % bw != 0; ++it) last = *it;
    const int x0 = first % bw * b, y0 = first / bw * b;
    regions.push_back({x0, y0, std::min(w, (last % bw + 1) * b) - x0, std::min(h, y0 + b) - y0});
  }
  return regions;
}

void PaintMap::endStroke() {
  if (!m_StrokeOpen) return;
  m_StrokeOpen = false;
  // The stroke's regions before and after it, the newest undo step.
  const std::vector<Vantor::Math::PixelRect> regions = strokeRegions();
  for (const Vantor::Math::PixelRect& r : regions) {
    m_PaintRT[m_CurrentRT]->readBack(m_Before, r);
    m_PaintRT[1 - m_CurrentRT]->readBack(m_After, r);
  }
  m_History.record(m_Before, m_After, regions);

  // Both targets get the new paint; reading the shown target as a source set its
  // filtering to nearest.
  m_Previous.setTexture(m_PaintRT[1 - m_CurrentRT]->texture());
  runPass(m_TechInit, *m_PaintRT[m_CurrentRT], &regions);
  m_StrokeTiles.clear();
  m_StrokeWhole = false;
  m_LastPassTiles.clear();
  m_LastPassWhole = false;
  showPaint();
}

void PaintMap::replacePaint(const Vantor::Memory::Array2D<Tuple4b>& after) {
  endStroke();
  Vantor::Memory::Array2D<Tuple4b> before;
  readPaint(before);
  copyIntoPaint(after);
  m_History.record(before, after);
}

bool PaintMap::stepHistory(bool (PaintHistory::*step)(Vantor::Memory::Array2D<Tuple4b>&)) {
  if (m_PaintRT[0].isNull()) return false;
  endStroke();
  Vantor::Memory::Array2D<Tuple4b> paint;
  readPaint(paint);
  if (!(m_History.*step)(paint)) return false;
  copyIntoPaint(paint);
  return true;
}

bool PaintMap::undo() { return stepHistory(&PaintHistory::undo); }

bool PaintMap::redo() { return stepHistory(&PaintHistory::redo); }

void PaintMap::printHistoryReport() const {
  const double mb = 1.0 / double(1 << 20);
  std::fprintf(stderr,
               "[PaintMap] undo history: %d strokes to undo, %d to redo, %.2f MB "
               "(at most %d strokes in %.0f MB)\n",
               m_History.undoSteps(), m_History.redoSteps(), double(m_History.bytes()) * mb,
               m_History.maxStrokes(), double(m_History.maxBytes()) * mb);
}

bool PaintMap::colorAt(const double p[3], const TileMaps& maps, Tuple4b& colour) const {
  Vantor::Memory::Array2D<Tuple4b> paint;
  readPaint(paint);
  double best = -1.0;
  for (int y = 0; y < maps.tileMap.ysize(); ++y) {
    for (int x = 0; x < maps.tileMap.xsize(); ++x) {
      const TileTexel& t = maps.tileMap(x, y);
      if (!(float(t[3]) > 0.5f)) continue;
      double d = 0.0;
      for (int a = 0; a < 3; ++a) d += (double(float(t[a])) - p[a]) * (double(float(t[a])) - p[a]);
      if (best >= 0.0 && d >= best) continue;
      best = d;
      colour = paint(x, y);
    }
  }
  return best >= 0.0;
}

void PaintMap::runPass(Vantor::CgHelpers::CgTechnique& technique,
                       Vantor::GPUTex::RenderTarget2D& target,
                       const std::vector<Vantor::Math::PixelRect>* rects) {
  target.bind();
  glDisable(GL_DEPTH_TEST);
  technique.activate();
  if (rects == nullptr) {
    m_PaintEffect.apply(target.width(), target.height());
  } else {
    m_PaintEffect.apply(target.width(), target.height(), *rects);
  }
  glEnable(GL_DEPTH_TEST);
  target.unbind();
}

void PaintMap::writeBothTargets(GLuint texture) {
  m_Previous.setTexture(texture);
  runPass(m_TechInit, *m_PaintRT[1 - m_CurrentRT]);
  runPass(m_TechInit);
  m_CurrentRT = 1 - m_CurrentRT;
}

void PaintMap::copyIntoPaint(GLuint texture) {
  endStroke();
  writeBothTargets(texture);
  showPaint();
}

void PaintMap::copyIntoPaint(const Vantor::Memory::Array2D<Tuple4b>& image) {
  Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DRGBA> texture;
  VANTOR_CALLER(texture = Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DRGBA>(
                    new Vantor::GPUTex::Tex2DRGBA(image)));
  copyIntoPaint(texture->texture());
}

void PaintMap::readPaint(Vantor::Memory::Array2D<Tuple4b>& paint) const {
  m_PaintRT[1 - m_CurrentRT]->readBack(paint);
}

void PaintMap::save(const char* fileName) const {
  Vantor::Image::ImageRGBA image;
  readPaint(image.pixels());
  Vantor::Image::saveImage(fileName, image);
}

void PaintMap::load(const char* fileName) {
  using Vantor::Image::ImageRGB;
  using Vantor::Image::ImageRGBA;
  // The header is checked before anything is decoded: a map of another kind or
  // layout would put its colours on the wrong surface points, and its size claims
  // memory.
  const Vantor::Image::ImageHeader header = Vantor::Image::readImageHeader(fileName);
  if (header.channels != 3 && header.channels != 4) {
    Vantor::Errors::fatal(
        "PaintMap::load - %s is %s image; a paint map is an 8-bit RGB or RGBA PNG image", fileName,
        header.channels == 1 ? "an 8-bit grey" : "a grey and alpha");
  }
  const Vantor::GPUTex::RenderTarget2D& shown = *m_PaintRT[1 - m_CurrentRT];
  if (header.width != shown.width() || header.height != shown.height()) {
    Vantor::Errors::fatal("PaintMap::load - %s is %d x %d, the paint map is %d x %d", fileName,
                          header.width, header.height, shown.width(), shown.height());
  }
  Vantor::Memory::Pointer<Vantor::Image::Image> loaded = Vantor::Image::loadImage(fileName);
  const ImageRGBA* rgba = dynamic_cast<const ImageRGBA*>(loaded.raw());
  const ImageRGB* rgb = dynamic_cast<const ImageRGB*>(loaded.raw());
  if ((rgba == nullptr && rgb == nullptr) || loaded->w() != header.width ||
      loaded->h() != header.height) {
    Vantor::Errors::fatal("PaintMap::load - %s changed while it was read", fileName);
  }

  // RGB maps get alpha 0.
  Vantor::Memory::Array2D<Tuple4b> image;
  image.allocate(loaded->w(), loaded->h());
  for (int y = 0; y < loaded->h(); ++y) {
    for (int x = 0; x < loaded->w(); ++x) {
      if (rgba != nullptr) {
        image(x, y) = rgba->pixel(x, y);
      } else {
        const ImageRGB::Pixel& p = rgb->pixel(x, y);
        image(x, y) = Tuple4b(p[0], p[1], p[2], 0);
      }
    }
  }
  replacePaint(image);
}

void PaintMap::fixupAdaptivePaint(CPaintNode& root, TileManager& tiles, const TileMaps& maps) {
  endStroke();
  Vantor::Memory::Array2D<Tuple4b> image;
  readPaint(image);
  std::fprintf(stderr, "fixup up adaptive paint map  ");
  Vantor::System::ProgressBar::start(int(tiles.tiles().size()));
  for (const auto& entry : tiles.tiles()) {
    fixupTile(entry.first, root, tiles, maps, image);
    Vantor::System::ProgressBar::step();
  }
  Vantor::System::ProgressBar::end();
  replacePaint(image);
}

void PaintMap::fixupTile(const LeafRef& leaf, CPaintNode& root, TileManager& tiles,
                         const TileMaps& maps, Vantor::Memory::Array2D<Tuple4b>& image) {
  VANTOR_CALLER(resampleLeafTiles(leaf, root, tiles, maps, image));
}

void PaintMap::initDefaultPaint(const TileMaps& maps, unsigned threads) {
  // Normal n as ((n + 1) / 2) 255, validity as alpha.
  const int W = maps.tileMap.xsize();
  Vantor::Memory::Array2D<Tuple4b> image;
  image.allocate(W, W);
  Vantor::System::parallelFor(W, threads, [&](int64_t row, unsigned) {
    const int y = int(row);
    for (int x = 0; x < W; ++x) {
      const Vantor::Math::Tuple3f n = maps.normalAt(x, y);
      auto channel = [](float c) { return uint8_t(int((c + 1) * 0.5 * 255)); };
      image(x, y) = Tuple4b(channel(n[0]), channel(n[1]), channel(n[2]),
                            uint8_t(int(float(maps.texelAt(x, y)[3]) * 255)));
    }
  });
  copyIntoPaint(image);
}

void PaintMap::initPaintMap(const std::string& cellsFile, const TileMaps& maps) {
  std::fprintf(stderr, "[CPaintTree::initPaintMap] loading paint from '%s'", cellsFile.c_str());
  const Cells cells = readCells(cellsFile.c_str());

  // The colour of the cell of each texel's position; texels without a cell stay 0.
  const int W = maps.tileMap.xsize();
  Vantor::Memory::Array2D<Tuple4b> image;
  image.allocate(W, W);
  image.fill(Tuple4b(0, 0, 0, 0));
  const float R = float(cells.resolution);
  for (int y = 0; y < W; ++y) {
    for (int x = 0; x < W; ++x) {
      const TileTexel t = maps.texelAt(x, y);
      const CellKey key(int16_t(int(R * float(t[0]))), int16_t(int(R * float(t[1]))),
                        int16_t(int(R * float(t[2]))));
      const auto it = cells.colors.find(key);
      if (it == cells.colors.end()) continue;
      image(x, y) =
          Tuple4b(it->second[0], it->second[1], it->second[2], uint8_t(int(float(t[3]) * 255)));
    }
  }

  // Into both targets; PaintMap shows one of them already.
  Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DRGBA> texture;
  VANTOR_CALLER(texture = Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DRGBA>(
                    new Vantor::GPUTex::Tex2DRGBA(image)));
  writeBothTargets(texture->texture());
}
