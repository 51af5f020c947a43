#pragma once
// Runs a fragment program once for every pixel of a width x height destination
// through one screen-filling quad, or for the pixels of some of its rectangles. The
// effect source is the caller's text behind the image-processing header
// (kImageProcessingHeader): it expands CG_IMAGE_PROCESSING_SHADER_HEADER, writes its
// fragment program ps_main and expands CG_IMAGE_PROCESSING_SHADER_FOOTER; fragments
// receive their destination pixel position, pixel centres at half-integers, as the
// TEXCOORD0 of ps_main.

#include <vector>

#include "vantor/CgHelpers/CgParameter.h"
#include "vantor/CgHelpers/CgShader.h"
#include "vantor/CgHelpers/CgTechnique.h"
#include "vantor/Math/PixelRect.h"

namespace Vantor {
namespace CgHelpers {

class CgImageProcessing {
 public:
  // Compiles header + "\n\n" + `source` (with "-DRUNTIME") and looks up the header's
  // uniforms and technique "t_main", which becomes active. Needs a GL context and the
  // extension loader. On failure writes the diagnostic and the full source on standard
  // error and into "CgImageProcessing_lasterror.cg", then throws
  // Vantor::Errors::Fatal with one "[caller]" line.
  void init(const char* source);

  // Draws the destination's width x height pixels through the active technique's
  // first pass. The caller binds the destination; the viewport and the enable state
  // are restored afterwards. Throws the CgException of begin/end.
  void apply(int width, int height);
  // The same over the pixels of `rects` only (two triangles each, in one draw): every
  // pixel drawn gets what apply gives it, the others keep their value.
  void apply(int width, int height, const std::vector<Math::PixelRect>& rects);

  // For further techniques and parameters of the same effect.
  CgShader& shader() { return m_Shader; }
  CgTechnique& mainTechnique() { return m_Main; }

 private:
  CgShader m_Shader;
  CgTechnique m_Main;
  CgParameter m_Viewport;
  CgParameter m_DestRegionCoord;
  CgParameter m_DestRegionSize;
  CgParameter m_InvDestRegionSize;

  // Sets the header's uniforms for a width x height destination and draws `count`
  // vertices of the bound arrays through the active technique.
  void draw(int width, int height, int count);
};

// Number of CgImageProcessing::init calls so far; every one shares one quad buffer.
int imageProcessingInitCount();

}  // namespace CgHelpers
}  // namespace Vantor
