#pragma once
// The paint map: ping-pong render targets of the tile map's size whose texel (x, y)
// is the colour of the surface point at tile map texel (x, y), changed only by
// full-target passes of the paint effect ("paint.cg"). Between passes,
// target(1 - currentRT()) holds the paint the user sees and is bound to PaintMap of
// the main fragment program; target(currentRT()) is the target of the next pass.

#include <GL/gl.h>

#include <cstdint>
#include <string>

#include "gputree/CHrdwTree.h"
#include "tiles/TileSampling.h"
#include "vantor/CgHelpers/CgImageProcessing.h"
#include "vantor/GPUTex/RenderTarget2D.h"
#include "vantor/Memory/Pointer.h"

// One dab of the brush: a sphere in unit-cube coordinates and its colour.
struct Brush {
  double center[3] = {0.0, 0.0, 0.0};
  double radius = 0.0;
  uint8_t color[3] = {0, 0, 0};
};

class PaintMap {
 public:
  // Compiles the paint effect from `source` (the text of "paint.cg") and looks up its
  // techniques t_main, t_init and t_move and its eleven parameters. `gpu` (not owned,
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

  // One brush pass with `brush`; nothing when the targets do not exist yet.
  void paintStroke(const Brush& brush);
  // Replaces the whole paint by the RGBA8 texture `texture` (owned by the caller).
  void copyIntoPaint(GLuint texture);
  // The initial paint from the normals of `maps`: ((n + 1) / 2) 255, validity as alpha.
  void initDefaultPaint(const TileMaps& maps);
  // The initial paint from the cells file `cellsFile` at the positions of `maps`
  // (texels without a cell stay 0), written into the target PaintMap shows already.
  void initPaintMap(const std::string& cellsFile, const TileMaps& maps);
  // Binds the paint the user sees to PaintMap of the main program again, with linear
  // magnification (after the programs were reloaded).
  void showPaint();

  // Target i (0 or 1; null before createTargets) and the index of the next pass's target.
  const Vantor::Memory::Pointer<Vantor::GPUTex::RenderTarget2D>& target(int i) const {
    return m_PaintRT[i];
  }
  int currentRT() const { return m_CurrentRT; }
  Vantor::CgHelpers::CgImageProcessing& effect() { return m_PaintEffect; }

 private:
  // The target just written becomes the paint the user sees.
  void swapPaint();
  // One full-target pass of `technique` into target(currentRT()), depth test off.
  void runPass(Vantor::CgHelpers::CgTechnique& technique);

  CHrdwTree& m_Gpu;
  Vantor::CgHelpers::CgImageProcessing m_PaintEffect;
  Vantor::CgHelpers::CgTechnique m_TechMain, m_TechInit, m_TechMove;
  Vantor::CgHelpers::CgParameter m_BrushCenter, m_BrushColor, m_BrushRadius, m_TileMapParam,
      m_Previous, m_Src, m_SrcPos, m_SrcRes, m_DstPos, m_SrcScaling, m_InvPaintMapSize;
  Vantor::Memory::Pointer<Vantor::GPUTex::RenderTarget2D> m_PaintRT[2];
  int m_CurrentRT = 0;
};
