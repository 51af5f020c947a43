#pragma once
// The paint map: ping-pong render targets of the tile map's size whose texel (x, y)
// is the colour of the surface point at tile map texel (x, y), changed only by passes
// of the paint effect ("paint.cg"). Between passes, target(1 - currentRT()) holds the
// paint the user sees and is bound to PaintMap of the main fragment program; outside
// a stroke target(currentRT()) holds the same paint. During a brush stroke
// target(currentRT()) keeps the paint the stroke started from and every pass of the
// stroke rewrites the shown target from it, over the tiles its dabs can reach when the
// octree and tile records are known (setLayout), else over the whole target; the
// stroke's end copies what it changed into the other target. Each stroke (press to
// release, a load, a fix-up) is a step of the undo history.

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "gputree/CHrdwTree.h"
#include "octree/CPaintNode.h"
#include "tiles/PaintHistory.h"
#include "tiles/TileManager.h"
#include "tiles/TileSampling.h"
#include "vantor/CgHelpers/CgImageProcessing.h"
#include "vantor/GPUTex/RenderTarget2D.h"
#include "vantor/Math/PixelRect.h"
#include "vantor/Memory/Pointer.h"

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

using DabCentre = std::array<double, 3>;

// The centre mirrored across the plane x = 0.5 of the unit cube.
inline DabCentre mirrored(const DabCentre& c) { return DabCentre{1.0 - c[0], c[1], c[2]}; }

class PaintMap {
 public:
  // Compiles the paint effect from `source` (the text of "paint.cg") and looks up its
  // techniques and parameters. `gpu` (not owned,
  // outlives the map) holds the main fragment program whose PaintMap this map binds.
  // Needs the GL context; throws the Fatal of the effect compilation with a "[caller]"
  // line.
  PaintMap(const std::string& source, CHrdwTree& gpu);
  PaintMap(const PaintMap&) = delete;
  PaintMap& operator=(const PaintMap&) = delete;

  // Makes both targets at width x height, cleared to (0.4, 0.4, 0.4, 0), magnified
  // linearly and minified nearest, and binds PaintMap to target currentRT(). Throws
  // the Fatal of the render target creation.
  void createTargets(int width, int height);
  // Binds the tile map texture (owned by the caller) as the effect's TileMap.
  void setTileMap(GLuint texture);
  // The octree, the tile records and the CPU maps (not owned, null: none) of the tile
  // map: from the next stroke on, a pass draws only the tiles whose texels' points its
  // dabs can reach, found on the leaves near the dabs.
  void setLayout(CPaintNode* root, const TileManager* tiles, const TileMaps* maps);
  // With `on`, every pass of the next strokes covers the whole target, as without a
  // layout (the reference of the tests and benchmarks). The paint is the same.
  void setWholeMapPasses(bool on) { m_WholeMapPasses = on; }

  // A whole stroke of one dab of `brush` at its centre (beginning and ending it, after
  // ending a stroke in progress); nothing when the targets do not exist yet.
  void paintStroke(const Brush& brush);
  // Adds dabs of `brush` (its centre unused) at `centres` to the stroke in progress,
  // beginning one when none is, in passes of up to 32 dabs; with `mirror` also at the
  // mirrored centres. The new paint is the paint at the stroke's beginning mixed with
  // the brush colour by the stroke's coverage (the maximum strength of its dabs at each
  // texel) times the opacity. Nothing without targets or centres.
  void paintDabs(const Brush& brush, const std::vector<DabCentre>& centres, bool mirror);
  // Ends the stroke in progress, if any: what it changed becomes the newest undo step.
  void endStroke();
  bool strokeOpen() const { return m_StrokeOpen; }
  // Puts back the paint before the newest undo step / after the next redo step (after
  // ending a stroke in progress); false when there is none, the paint unchanged.
  bool undo();
  bool redo();
  const PaintHistory& history() const { return m_History; }
  // The history's steps and bytes against its bounds, on standard error.
  void printHistoryReport() const;
  // The colour the user sees at unit-cube point `p`: the shown paint at the valid
  // texel of `maps` whose surface point is nearest to p; false when no texel is valid.
  bool colorAt(const double p[3], const TileMaps& maps, Vantor::Math::Tuple4b& colour) const;
  // Replaces the whole paint by the RGBA8 texture `texture` (owned by the caller),
  // after ending a stroke in progress; no undo step of its own.
  void copyIntoPaint(GLuint texture);
  // Replaces the whole paint by `image` (the targets' size), uploaded for the pass.
  void copyIntoPaint(const Vantor::Memory::Array2D<Vantor::Math::Tuple4b>& image);
  // The initial paint from the normals of `maps`: ((n + 1) / 2) 255, validity as alpha,
  // its rows worked out on `threads` threads (0: one per core), the same paint on any.
  void initDefaultPaint(const TileMaps& maps, unsigned threads = 0);
  // The initial paint from the cells file `cellsFile` at the positions of `maps`
  // (texels without a cell stay 0), written into both targets (PaintMap shows one
  // already).
  void initPaintMap(const std::string& cellsFile, const TileMaps& maps);
  // Binds the paint the user sees to PaintMap of the main program again, with linear
  // magnification (after the programs were reloaded).
  void showPaint();

  // The paint the user sees, target(1 - currentRT()), read into `paint`: allocated to
  // the targets' size when empty, else it must have that size (the Fatal of
  // RenderTarget2D::readBack). Row 0 is the texture's row t = 0.
  void readPaint(Vantor::Memory::Array2D<Vantor::Math::Tuple4b>& paint) const;
  // Writes the paint the user sees to `fileName` as an RGBA image (saveImage); the old
  // file is replaced only by a complete new one. Throws the Fatal of the image format.
  void save(const char* fileName) const;
  // Replaces the paint by the image `fileName` as one undo step: RGBA keeps its alpha, RGB gets
  // alpha 0. Throws Vantor::Errors::Fatal, the paint untouched, for what loadImage refuses, for
  // another kind ("loadImage<> - Image format mismatch! (<name>)") and for a size other than the
  // targets' ("PaintMap::load - <name> is <w> x <h>, the paint map is <W> x <H>").
  void load(const char* fileName);

  // Reads the paint the user sees back, resamples every tile of `tiles` that has a
  // coarser neighbour (fixupTile) with a progress bar, and makes the result the paint
  // with one copy pass, one undo step. `root` is the octree whose leaves the records name; `maps`
  // the tile maps of the layout.
  void fixupAdaptivePaint(CPaintNode& root, TileManager& tiles, const TileMaps& maps);
  // The step of one leaf owning a tile, on the paint read back into `image` (the maps'
  // size): finds the leaves overlapping its cell whose tiles are coarser and resamples
  // its texels near them (resampleAtCoarserSpacing). Neighbours without a tile record
  // are skipped. A Fatal passes with a "[caller]" line. Needs no GL.
  static void fixupTile(const LeafRef& leaf, CPaintNode& root, TileManager& tiles,
                        const TileMaps& maps,
                        Vantor::Memory::Array2D<Vantor::Math::Tuple4b>& image);

  // Target i (0 or 1; null before createTargets) and the index of the next pass's target.
  const Vantor::Memory::Pointer<Vantor::GPUTex::RenderTarget2D>& target(int i) const {
    return m_PaintRT[i];
  }
  int currentRT() const { return m_CurrentRT; }
  Vantor::CgHelpers::CgImageProcessing& effect() { return m_PaintEffect; }

 private:
  // The target just written becomes the paint the user sees.
  void swapPaint();
  // One pass of `technique` into `target` over the whole target, or over `rects` only
  // when not null; depth test off.
  void runPass(Vantor::CgHelpers::CgTechnique& technique, Vantor::GPUTex::RenderTarget2D& target,
               const std::vector<Vantor::Math::PixelRect>* rects = nullptr);
  void runPass(Vantor::CgHelpers::CgTechnique& technique) {
    runPass(technique, *m_PaintRT[m_CurrentRT]);
  }
  // Writes `texture` into both targets, then makes target(currentRT()) the shown one.
  void writeBothTargets(GLuint texture);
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
  void beginStroke();
  // The paint and coverage passes of up to 32 dabs of `radius`.
  void paintDabPass(const DabCentre* centres, int count, double radius);
  // Undo or redo on the paint read back, shown again when the history had a step.
  bool stepHistory(bool (PaintHistory::*step)(Vantor::Memory::Array2D<Vantor::Math::Tuple4b>&));
  // `after` (the paint of the targets' size) as the paint, one undo step from the paint
  // shown now.
  void replacePaint(const Vantor::Memory::Array2D<Vantor::Math::Tuple4b>& after);

  CHrdwTree& m_Gpu;
  Vantor::CgHelpers::CgImageProcessing m_PaintEffect;
  Vantor::CgHelpers::CgTechnique m_TechMain, m_TechInit, m_TechMove, m_TechCoverage;
  Vantor::CgHelpers::CgParameter m_BrushCenter, m_BrushColor, m_BrushRadius, m_TileMapParam,
      m_Previous, m_Src, m_SrcPos, m_SrcRes, m_DstPos, m_SrcScaling, m_InvPaintMapSize,
      m_BrushHardness, m_BrushOpacity, m_Dabs, m_DabCount, m_Start, m_Coverage, m_DabBounds,
      m_StrokeTag;
  Vantor::Memory::Pointer<Vantor::GPUTex::RenderTarget2D> m_PaintRT[2];
  int m_CurrentRT = 0;
  // The stroke in progress: the coverage ping-pong pair (made at the first stroke),
  // coverage so far in m_CoverageRT[m_CurrentCoverage], texels of other strokes told
  // apart by the tag in alpha (1 to 255); the pieces its passes reached, or
  // whether one reached everything, and the same for its last pass.
  bool m_StrokeOpen = false;
  Vantor::Memory::Pointer<Vantor::GPUTex::RenderTarget2D> m_CoverageRT[2];
  int m_CurrentCoverage = 0;
  int m_StrokeTagValue = 255;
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
  // The two states of the stroke's regions read back at its end (the targets' size).
  Vantor::Memory::Array2D<Vantor::Math::Tuple4b> m_Before, m_After;
  PaintHistory m_History;
};
