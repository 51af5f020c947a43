#include "tiles/PaintStroke.h"

#include <algorithm>
#include <cmath>

#include "octree/FaceDirections.h"
#include "platform/cg/CgGL.h"
#include "vantor/Errors/Errors.h"

namespace {

// Dabs of one paint pass (the length of Dabs in the paint effect).
constexpr int kDabsPerPass = 32;
// A tile texel holds a surface point less than 2 edges from the centre of the cell of a
// leaf using the tile (the sampling's accepted hits), inside the cell grown by 1.5
// edges; stored in half floats, it may be off by this much more.
constexpr double kSampleGrowth = 1.5;
constexpr double kPositionSlack = 1.0 / 512.0;
// Float rounding of the effect's distances, against the exact points of the tile map.
constexpr double kDistanceSlack = 1e-5;
// No texel changed.
const std::vector<Vantor::Math::PixelRect> kNothing;

}  // namespace

PaintStroke::PaintStroke(PaintTargets& targets) : m_Targets(targets) {}

void PaintStroke::reset() {
  m_Open = false;
  m_TagValue = 255;
  m_StrokeTiles.clear();
  m_StrokeWhole = false;
  m_LastPassTiles.clear();
  m_LastPassWhole = false;
  m_Before = PaintTargets::Image();
  m_After = PaintTargets::Image();
  for (auto& rt : m_CoverageRT) rt = Vantor::Memory::Pointer<Vantor::GPUTex::RenderTarget2D>();
}

void PaintStroke::setLayout(CPaintNode* root, const TileManager* tiles, const TileMaps* maps) {
  m_Root = root;
  m_Tiles = tiles;
  m_Maps = maps;
  m_NormalsTex = Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DRGBA>();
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

PaintStroke::PointBox PaintStroke::pointBox(const Vantor::Math::PixelRect& rect,
                                            const TileMaps& maps) {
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

bool PaintStroke::meets(const PointBox& box, const double centre[3], double radius) {
  double d2 = 0.0;
  for (int a = 0; a < 3; ++a) {
    const double gap =
        std::max({0.0, double(box.lo[a]) - centre[a], centre[a] - double(box.hi[a])});
    d2 += gap * gap;
  }
  return d2 <= radius * radius;
}

void PaintStroke::addDabs(const Brush& brush, const std::vector<DabCentre>& centres,
                          const MirrorPlane& mirror) {
  if (!m_Targets.exist() || centres.empty()) return;
  if (!m_Open) begin();
  PaintTargets::Parameters& p = m_Targets.parameters();
  const float inv = 1.0f / 255.0f;
  p.brushCenter.set(float(centres[0][0]), float(centres[0][1]), float(centres[0][2]));
  p.brushRadius.set(float(brush.radius));
  p.brushColor.set(float(brush.color[0]) * inv, float(brush.color[1]) * inv,
                   float(brush.color[2]) * inv);
  p.brushHardness.set(float(brush.hardness));
  p.brushOpacity.set(float(brush.opacity));

  float plane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  if (mirror.on()) {
    plane[mirror.axis] = 1.0f;
    plane[3] = float(mirror.offset);
  }
  p.mirrorPlane.set(plane[0], plane[1], plane[2], plane[3]);
  setViewParameters();

  // The direct dabs first, then their mirror images.
  std::vector<DabCentre> dabs = centres;
  if (mirror.on())
    for (const DabCentre& c : centres) dabs.push_back(mirror.image(c));
  const int firstMirrored = int(centres.size());
  for (size_t first = 0; first < dabs.size(); first += kDabsPerPass)
    paintDabPass(&dabs[first], int(std::min(dabs.size() - first, size_t(kDabsPerPass))),
                 firstMirrored - int(first), brush.radius);
}

void PaintStroke::setView(const StrokeView* view) {
  m_HasView = view != nullptr;
  if (view != nullptr) m_View = *view;
}

void PaintStroke::setViewParameters() {
  PaintTargets::Parameters& p = m_Targets.parameters();
  const bool on = m_HasView && m_Maps != nullptr;
  p.visibleOnly.set(on ? 1.0f : 0.0f);
  if (!on) return;
  if (m_NormalsTex.isNull()) {
    // The normals of every texel of the targets, n * 0.5 + 0.5 in bytes.
    const int w = m_Targets.shown().width(), h = m_Targets.shown().height();
    PaintTargets::Image normals;
    normals.allocate(w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const Vantor::Math::Tuple3f n = m_Maps->normalAt(x, y);
        for (int a = 0; a < 3; ++a)
          normals(x, y)[a] = uint8_t(std::lround(std::clamp((n[a] + 1.0f) * 127.5f, 0.0f, 255.0f)));
        normals(x, y)[3] = 255;
      }
    }
    VANTOR_CALLER(m_NormalsTex = Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DRGBA>(
                      new Vantor::GPUTex::Tex2DRGBA(normals)));
  }
  p.normals.setTexture(m_NormalsTex->texture());
  p.viewDepth.setTexture(m_View.depth);
  cgGLSetParameterArray4f(p.viewRows.handle(), 0, 4, m_View.viewProjection);
  p.eye.set(m_View.eye[0], m_View.eye[1], m_View.eye[2]);
  p.nearFar.set(m_View.nearPlane, m_View.farPlane);
  p.pixelAtOne.set(m_View.pixelAtOne);
}

void PaintStroke::begin() {
  const int w = m_Targets.shown().width(), h = m_Targets.shown().height();
  bool fresh = m_TagValue == 255;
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
    m_TagValue = 0;
  }
  ++m_TagValue;
  m_Targets.parameters().strokeTag.set(float(m_TagValue) / 255.0f);
  // The shown target keeps the start; the passes of the stroke rewrite the other one.
  m_Targets.flip();
  m_Open = true;
}

bool PaintStroke::reachedTiles(const DabCentre* centres, int count, double radius,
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

std::vector<Vantor::Math::PixelRect> PaintStroke::tileRects(const std::set<int>& pieces) const {
  std::vector<Vantor::Math::PixelRect> rects;
  rects.reserve(pieces.size());
  for (int p : pieces) rects.push_back(m_Pieces[size_t(p)].rect);
  return rects;
}

void PaintStroke::paintDabPass(const DabCentre* centres, int count, int firstMirrored,
                               double radius) {
  PaintTargets::Parameters& p = m_Targets.parameters();
  float dabs[kDabsPerPass * 4] = {};
  for (int i = 0; i < count; ++i) {
    for (int a = 0; a < 3; ++a) dabs[4 * i + a] = float(centres[i][a]);
    dabs[4 * i + 3] = i >= firstMirrored ? 1.0f : 0.0f;
  }
  cgGLSetParameterArray4f(p.dabs.handle(), 0, kDabsPerPass, dabs);
  p.dabCount.set(float(count));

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
  p.dabBounds.set(float(mid[0]), float(mid[1]), float(mid[2]),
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

  p.start.setTexture(m_Targets.next().texture());
  p.coverage.setTexture(m_CoverageRT[m_CurrentCoverage]->texture());
  m_Targets.runPass(m_Targets.techniques().main, m_Targets.shown(), whole ? nullptr : &rects);
  m_Targets.runPass(m_Targets.techniques().coverage, *m_CoverageRT[1 - m_CurrentCoverage],
                    whole ? nullptr : &rects);
  m_CurrentCoverage = 1 - m_CurrentCoverage;
  m_Targets.showPaint(whole ? nullptr : &rects);
}

std::vector<Vantor::Math::PixelRect> PaintStroke::strokeRegions() const {
  const int w = m_Targets.shown().width(), h = m_Targets.shown().height();
  if (m_StrokeWhole) return {{0, 0, w, h}};
  // The blocks the stroke's pieces meet, then runs of them along each row of blocks.
  const int b = PaintHistory::kBlock, bw = (w + b - 1) / b;
  std::set<int32_t> blocks;
  for (const Vantor::Math::PixelRect& r : tileRects(m_StrokeTiles))
    for (int by = r.y / b; by <= (r.y + r.h - 1) / b; ++by)
      for (int bx = r.x / b; bx <= (r.x + r.w - 1) / b; ++bx) blocks.insert(by * bw + bx);
  return PaintHistory::blockRuns(std::vector<int32_t>(blocks.begin(), blocks.end()), w, h);
}

void PaintStroke::end(PaintHistory& history, PaintHistory::StepInfo info) {
  if (!m_Open) return;
  m_Open = false;
  // The stroke's regions before and after it, the newest undo step.
  const std::vector<Vantor::Math::PixelRect> regions = strokeRegions();
  for (const Vantor::Math::PixelRect& r : regions) {
    m_Targets.next().readBack(m_Before, r);
    m_Targets.shown().readBack(m_After, r);
  }
  history.record(m_Before, m_After, regions, std::move(info));

  // Both targets get the new paint; reading the shown target as a source set its
  // filtering to nearest.
  m_Targets.parameters().previous.setTexture(m_Targets.shown().texture());
  m_Targets.runPass(m_Targets.techniques().init, m_Targets.next(), &regions);
  m_StrokeTiles.clear();
  m_StrokeWhole = false;
  m_LastPassTiles.clear();
  m_LastPassWhole = false;
  // The shown paint did not change.
  m_Targets.showPaint(&kNothing);
}
