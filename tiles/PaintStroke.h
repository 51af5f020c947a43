#pragma once
// A brush stroke on the paint targets, from its first dabs to its end. The shown
// target keeps the paint the stroke started from until the first pass; every pass
// rewrites the shown target from the start target (target(currentRT()), untouched
// during the stroke) over the tiles its dabs can reach when the octree and tile
// records are known (setLayout), else over the whole target. The end copies what the
// stroke changed into the other target and records it as one undo step.

#include <array>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

#include "octree/CPaintNode.h"
#include "tiles/MirrorPlane.h"
#include "tiles/PaintHistory.h"
#include "tiles/PaintTargets.h"
#include "tiles/StrokeView.h"
#include "tiles/TileManager.h"
#include "tiles/TileSampling.h"
#include "vantor/GPUTex/Tex2D.h"

// One dab of the brush: a sphere in unit-cube coordinates, its colour, the fraction
// of the radius painted at full strength (then a smooth falloff to 0 at the radius)
// and how much one stroke covers the old colour, both from 0 to 1.
struct Brush {
  double center[3] = {0.0, 0.0, 0.0};
  double radius = 0.0;
  uint8_t color[3] = {0, 0, 0};
  double hardness = 1.0;
  double opacity = 1.0;
};

class PaintStroke {
 public:
  // A stroke on `targets` (not owned, outlives the stroke).
  explicit PaintStroke(PaintTargets& targets);
  PaintStroke(const PaintStroke&) = delete;
  PaintStroke& operator=(const PaintStroke&) = delete;

  // The targets were made anew: no stroke is open, the coverage targets are made again
  // at the next stroke.
  void reset();
  // The octree, the tile records and the CPU maps (not owned, null: none) of the tile
  // map: from the next stroke on, a pass draws only the tiles whose texels' points its
  // dabs can reach, found on the leaves near the dabs. No stroke may be open.
  void setLayout(CPaintNode* root, const TileManager* tiles, const TileMaps* maps);
  // The view the next strokes paint the visible surface of (copied; null: they paint
  // every surface the brush reaches). A stroke then paints only texels whose point
  // faced the eye and was not hidden in `view`; its mirrored dabs only the mirror
  // images of such texels. Needs setLayout's maps first.
  void setView(const StrokeView* view);
  // With `on`, every pass of the next strokes covers the whole target, as without a
  // layout (the reference of the tests and benchmarks). The paint is the same.
  void setWholeMapPasses(bool on) { m_WholeMapPasses = on; }

  // Adds dabs of `brush` (its centre unused) at `centres` to the stroke, beginning one
  // when none is open, in passes of up to 32 dabs; also at their mirror images across
  // `mirror` when it is on. The new paint is the paint at the stroke's beginning mixed
  // with the brush colour by the stroke's coverage (the maximum strength of its dabs at
  // each texel) times the opacity. Nothing without targets or centres.
  void addDabs(const Brush& brush, const std::vector<DabCentre>& centres,
               const MirrorPlane& mirror);
  // Ends the open stroke, if any: what it changed becomes the newest step of `history`,
  // described by `info`.
  void end(PaintHistory& history, PaintHistory::StepInfo info = {});
  bool open() const { return m_Open; }

 private:
  // Texels of the tile map and the box of their points (the point 0 left out; empty
  // when all are 0).
  struct PointBox {
    Vantor::Math::PixelRect rect;
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  };
  // One tile of one face of a record and its pieces of up to kPiece x kPiece texels
  // (m_Pieces from firstPiece on).
  struct FaceTile {
    PointBox box;
    int firstPiece = 0, pieces = 0;
  };
  static constexpr int kPiece = 8;
  // The box of the points of `rect` in `maps`' tile map.
  static PointBox pointBox(const Vantor::Math::PixelRect& rect, const TileMaps& maps);
  // Whether the box comes within `radius` of `centre`.
  static bool meets(const PointBox& box, const double centre[3], double radius);
  // Adds to `reached` the pieces of face tiles (indices into m_Pieces) holding points
  // within `radius` of a dab; false when the pass must cover the whole target.
  bool reachedTiles(const DabCentre* centres, int count, double radius, std::set<int>& reached);
  // The rectangles of pieces.
  std::vector<Vantor::Math::PixelRect> tileRects(const std::set<int>& pieces) const;
  // The blocks of the undo history that the stroke's pieces meet, as runs along rows
  // of blocks (the whole target after a whole-target pass).
  std::vector<Vantor::Math::PixelRect> strokeRegions() const;
  // Starts a stroke from the shown paint, with a new tag: coverage 0 everywhere.
  void begin();
  // The paint and coverage passes of up to 32 dabs of `radius`, those from index
  // `firstMirrored` on being mirrored ones.
  void paintDabPass(const DabCentre* centres, int count, int firstMirrored, double radius);
  // The view's parameters of the effect (VisibleOnly off without a view), the normals
  // texture made from the layout's maps at the first view.
  void setViewParameters();

  PaintTargets& m_Targets;
  // The coverage ping-pong pair (made at the first stroke), coverage so far in
  // m_CoverageRT[m_CurrentCoverage], texels of other strokes told apart by the tag in
  // alpha (1 to 255); the pieces the stroke's passes reached, or whether one reached
  // everything, and the same for its last pass.
  bool m_Open = false;
  Vantor::Memory::Pointer<Vantor::GPUTex::RenderTarget2D> m_CoverageRT[2];
  int m_CurrentCoverage = 0;
  int m_TagValue = 255;
  std::set<int> m_StrokeTiles, m_LastPassTiles;
  bool m_StrokeWhole = false, m_LastPassWhole = false;
  // The layout of setLayout, its face tiles (those of each record from its index in
  // m_FirstFaceTile on, in face order) and their pieces, and the option of
  // setWholeMapPasses.
  CPaintNode* m_Root = nullptr;
  const TileManager* m_Tiles = nullptr;
  std::vector<FaceTile> m_FaceTiles;
  std::vector<PointBox> m_Pieces;
  std::unordered_map<const TileInfo*, int> m_FirstFaceTile;
  bool m_WholeMapPasses = false;
  // The view of setView, and the texels' normals for it.
  bool m_HasView = false;
  StrokeView m_View;
  const TileMaps* m_Maps = nullptr;
  Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DRGBA> m_NormalsTex;
  // The two states of the stroke's regions read back at its end (the targets' size).
  PaintTargets::Image m_Before, m_After;
};
