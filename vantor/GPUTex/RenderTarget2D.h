#pragma once
// Off-screen render target: a framebuffer with one RGBA8 colour texture and, unless
// asked without, a depth buffer. Owned through Memory::Pointer; the last release deletes the GL
// objects.

#include <GL/gl.h>

#include "vantor/GPUTex/TexelFormats.h"
#include "vantor/Math/PixelRect.h"
#include "vantor/Memory/Array.h"
#include "vantor/Memory/Pointer.h"

namespace Vantor {
namespace GPUTex {

class RenderTarget2D {
 public:
  static constexpr int kMaxTargets = 4;

  // Takes ownership of GL objects made by GL_CompilePolicy::createRenderTarget2D
  // (depth 0: none).
  RenderTarget2D(GLuint framebuffer, GLuint depth, GLuint colour, int width, int height);
  RenderTarget2D(const RenderTarget2D&) = delete;
  RenderTarget2D& operator=(const RenderTarget2D&) = delete;
  ~RenderTarget2D();

  // Makes it the draw target of every colour attachment in use. The caller sets the
  // viewport.
  void bind();
  // Back to the window's framebuffer (mipmaps generated first when asked for).
  void unbind();

  // The colour texture of attachment `target` (hard assertion "target < rt.numtargets").
  GLuint texture(int target = 0) const;

  // Reads colour target 0 into `array`: row 0 is the texture's t = 0 row. An empty
  // array is allocated to width x height; a filled one must have that size, else
  // throws "RenderTarget2D::readBack - array is not empty and has wrong size!".
  void readBack(Memory::Array2D<FormatRGBA8::Element>& array);
  // Reads the texels of `rect` of colour target 0 into the same
  // texels of `array`, allocated as readBack does; the others are left as they are.
  // Binds the target and leaves the window's framebuffer bound.
  void readBack(Memory::Array2D<FormatRGBA8::Element>& array, const Math::PixelRect& rect);

  // Writes the texels of `rect` of `array` (the target's size, else Fatal
  // "RenderTarget2D::write - array has wrong size!") into the colour texture; a
  // rectangle outside the target is the Fatal "RenderTarget2D::write - rectangle
  // outside the target!".
  void write(const Memory::Array2D<FormatRGBA8::Element>& array, const Math::PixelRect& rect);
  int width() const { return m_Width; }
  int height() const { return m_Height; }

 private:
  GLuint m_Framebuffer;
  GLuint m_Depth;
  GLuint m_Colour[kMaxTargets] = {0, 0, 0, 0};
  int m_NumTargets = 1;
  bool m_GenerateMipmaps = false;
  int m_Width;
  int m_Height;
};

// Creates a render target of width x height, with a 32-bit depth buffer when
// `depthBuffer` (fatal errors as createRenderTarget2D).
Memory::Pointer<RenderTarget2D> createRenderTarget2D(int width, int height,
                                                     bool depthBuffer = true);

}  // namespace GPUTex
}  // namespace Vantor
