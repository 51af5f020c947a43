#pragma once
// The paint effect ("paint.cg") and the ping-pong render targets of the tile map's
// size that its passes write: target(1 - currentRT()) holds the paint the user sees
// and is bound to PaintMap of the main fragment program; target(currentRT()) is the
// target of the next pass and, outside a stroke, holds the same paint.

#include <GL/gl.h>

#include <functional>
#include <string>
#include <vector>

#include "gputree/CHrdwTree.h"
#include "vantor/CgHelpers/CgImageProcessing.h"
#include "vantor/GPUTex/RenderTarget2D.h"
#include "vantor/Math/PixelRect.h"
#include "vantor/Math/Tuple.h"
#include "vantor/Memory/Array.h"
#include "vantor/Memory/Pointer.h"

class PaintTargets {
 public:
  using Image = Vantor::Memory::Array2D<Vantor::Math::Tuple4b>;
  // The techniques of the effect.
  struct Techniques {
    Vantor::CgHelpers::CgTechnique main, init, move, coverage, layer;
  };
  // The parameters of the effect.
  struct Parameters {
    Vantor::CgHelpers::CgParameter brushCenter, brushColor, brushRadius, tileMap, previous, src,
        srcPos, srcRes, dstPos, srcScaling, invPaintMapSize, brushHardness, brushOpacity, dabs,
        dabCount, start, coverage, dabBounds, strokeTag, mirrorPlane, visibleOnly, viewDepth,
        normals, viewRows, eye, nearFar, pixelAtOne, paintAlpha, layerOpacity, layerCoverage,
        layerMode;
  };

  // Compiles the paint effect from `source` (the text of "paint.cg") and looks up its
  // techniques and parameters. `gpu` (not owned, outlives the targets) holds the main
  // fragment program whose PaintMap the shown target is bound to. Needs the GL
  // context; throws the Fatal of the effect compilation with a "[caller]" line.
  PaintTargets(const std::string& source, CHrdwTree& gpu);
  PaintTargets(const PaintTargets&) = delete;
  PaintTargets& operator=(const PaintTargets&) = delete;

  // Makes both targets at width x height, cleared to (0.4, 0.4, 0.4, 0), magnified
  // linearly and minified nearest, and binds PaintMap to target currentRT(). Throws
  // the Fatal of the render target creation.
  void create(int width, int height);
  // Whether create made both targets.
  bool exist() const { return !m_PaintRT[0].isNull() && !m_PaintRT[1].isNull(); }
  // Binds the tile map texture (owned by the caller) as the effect's TileMap.
  void setTileMap(GLuint texture) { m_Parameters.tileMap.setTexture(texture); }

  // What the user sees of the shown target: a texture that shows it, brought up to date
  // over the rectangles of the shown target that changed (null: all of them).
  using Composite = std::function<GLuint(const std::vector<Vantor::Math::PixelRect>* changed)>;
  // From now on showPaint binds what `composite` returns (empty: the shown target).
  void setComposite(Composite composite) { m_Composite = std::move(composite); }
  // Binds the shown target (or its composite) to PaintMap of the main program, filtered
  // linearly (after the programs were reloaded, or after a pass wrote `changed` of it,
  // null: all of it); nothing before create.
  void showPaint(const std::vector<Vantor::Math::PixelRect>* changed = nullptr);
  // Makes the other target the next pass's target, without binding anything.
  void flip() { m_CurrentRT = 1 - m_CurrentRT; }
  // One pass of `technique` into `target` over the whole target, or over `rects` only
  // when not null; depth test off during the pass.
  void runPass(Vantor::CgHelpers::CgTechnique& technique, Vantor::GPUTex::RenderTarget2D& target,
               const std::vector<Vantor::Math::PixelRect>* rects = nullptr);
  // Writes `texture` (owned by the caller) into both targets with the copy pass; the
  // target written last becomes the shown one, without binding PaintMap.
  void writeBoth(GLuint texture);
  // The same with `image` (the targets' size), uploaded for the pass.
  void writeBoth(const Image& image);
  // writeBoth, then showPaint.
  void copyIntoPaint(GLuint texture);
  // The same with `image` (the targets' size), uploaded for the pass.
  void copyIntoPaint(const Image& image);
  // Writes the texels of `rects` of `image` (the targets' size) into both targets:
  // what the rest of the targets holds stays.
  void writeRegions(const Image& image, const std::vector<Vantor::Math::PixelRect>& rects);
  // The shown paint read into `paint`: allocated to the targets' size when empty, else
  // it must have that size (the Fatal of RenderTarget2D::readBack). Row 0 is the
  // texture's row t = 0.
  void readPaint(Image& paint) const;

  // Target i (0 or 1; null before create), the index of the next pass's target, the
  // shown one and the next one (both after create).
  const Vantor::Memory::Pointer<Vantor::GPUTex::RenderTarget2D>& target(int i) const {
    return m_PaintRT[i];
  }
  int currentRT() const { return m_CurrentRT; }
  Vantor::GPUTex::RenderTarget2D& shown() const { return *m_PaintRT[1 - m_CurrentRT]; }
  Vantor::GPUTex::RenderTarget2D& next() const { return *m_PaintRT[m_CurrentRT]; }

  Vantor::CgHelpers::CgImageProcessing& effect() { return m_Effect; }
  Techniques& techniques() { return m_Techniques; }
  Parameters& parameters() { return m_Parameters; }

 private:
  CHrdwTree& m_Gpu;
  Vantor::CgHelpers::CgImageProcessing m_Effect;
  Techniques m_Techniques;
  Parameters m_Parameters;
  Vantor::Memory::Pointer<Vantor::GPUTex::RenderTarget2D> m_PaintRT[2];
  int m_CurrentRT = 0;
  Composite m_Composite;
};
