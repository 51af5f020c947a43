/*
 * Manages an off-screen colour texture and its framebuffer: drawing into it, copying it to memory
 * and writing it back. bind and unbind bracket the drawing; unbind returns to framebuffer 0, not
 * to whichever was bound before. The transfers use an array of the target's full size, so a
 * rectangle has the same coordinates on both sides. Row lengths are shared context state, so the
 * rectangle transfers set them back to 0 afterwards.
 */
#include "vantor/GPUTex/RenderTarget2D.h"

#include "vantor/GPUTex/GL_CompilePolicy.h"
#include "zeph/Zeph.h"

ZEPH_LOAD(GL_EXT_framebuffer_object)
ZEPH_LOAD(GL_ARB_draw_buffers)

namespace Vantor {
namespace GPUTex {

RenderTarget2D::RenderTarget2D(GLuint framebuffer, GLuint depth, GLuint colour, int width,
                               int height)
    : m_Framebuffer(framebuffer), m_Depth(depth), m_Width(width), m_Height(height) {
  m_Colour[0] = colour;
}

RenderTarget2D::~RenderTarget2D() {
  glDeleteTextures(m_NumTargets, m_Colour);
  // GL ignores the name 0, so a target without a depth buffer needs no test here.
  glDeleteRenderbuffersEXT(1, &m_Depth);
  glDeleteFramebuffersEXT(1, &m_Framebuffer);
}

void RenderTarget2D::bind() {
  static const GLenum kAttachments[kMaxTargets] = {
      GL_COLOR_ATTACHMENT0_EXT, GL_COLOR_ATTACHMENT1_EXT, GL_COLOR_ATTACHMENT2_EXT,
      GL_COLOR_ATTACHMENT3_EXT};
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_Framebuffer);
  // The draw-buffer list belongs to the bound framebuffer, so the bind has to come first.
  if (m_NumTargets > 0) glDrawBuffersARB(m_NumTargets, kAttachments);
}

void RenderTarget2D::unbind() {
  if (m_GenerateMipmaps) {
    for (int t = 0; t < m_NumTargets; ++t) {
      glBindTexture(GL_TEXTURE_2D, m_Colour[t]);
      glGenerateMipmapEXT(GL_TEXTURE_2D);
    }
  }
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

GLuint RenderTarget2D::texture(int target) const {
  VANTOR_ASSERT_TEXT(target < m_NumTargets, "target < rt.numtargets");
  return m_Colour[target];
}

void RenderTarget2D::readBack(Memory::Array2D<FormatRGBA8::Element>& array) {
  if (array.raw() == nullptr) {
    array.allocate(m_Width, m_Height);
  } else if (array.xsize() != m_Width || array.ysize() != m_Height) {
    Errors::fatal("RenderTarget2D::readBack - array is not empty and has wrong size!");
  }
  const int target = 0;
  VANTOR_ASSERT_TEXT(target < m_NumTargets, "target < rt.numtargets");
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glBindTexture(GL_TEXTURE_2D, m_Colour[target]);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, array.raw());
}

void RenderTarget2D::readBack(Memory::Array2D<FormatRGBA8::Element>& array,
                              const Math::PixelRect& rect) {
  if (array.raw() == nullptr) {
    array.allocate(m_Width, m_Height);
  } else if (array.xsize() != m_Width || array.ysize() != m_Height) {
    Errors::fatal("RenderTarget2D::readBack - array is not empty and has wrong size!");
  }
  if (rect.x < 0 || rect.y < 0 || rect.w < 0 || rect.h < 0 || rect.x + rect.w > m_Width ||
      rect.y + rect.h > m_Height) {
    Errors::fatal("RenderTarget2D::readBack - rectangle outside the target!");
  }
  // An empty rectangle can pass the bounds test at the edge: with width 256, x = 256 and w = 0 sum
  // to 256, yet array(256, y) is out of range. Returning here avoids that access; an empty array
  // has been allocated by then.
  if (rect.w == 0 || rect.h == 0) return;
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_Framebuffer);
  glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Makes GL step a full array row between rectangle rows: with width 256 and a rectangle at (10,
  // 2), the first texel has index 522 and the row after it starts at 778.
  glPixelStorei(GL_PACK_ROW_LENGTH, m_Width);
  glReadPixels(rect.x, rect.y, rect.w, rect.h, GL_RGBA, GL_UNSIGNED_BYTE, &array(rect.x, rect.y));
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

void RenderTarget2D::write(const Memory::Array2D<FormatRGBA8::Element>& array,
                           const Math::PixelRect& rect) {
  if (array.xsize() != m_Width || array.ysize() != m_Height) {
    Errors::fatal("RenderTarget2D::write - array has wrong size!");
  }
  if (rect.x < 0 || rect.y < 0 || rect.w < 0 || rect.h < 0 || rect.x + rect.w > m_Width ||
      rect.y + rect.h > m_Height) {
    Errors::fatal("RenderTarget2D::write - rectangle outside the target!");
  }
  if (rect.w == 0 || rect.h == 0) return;
  glBindTexture(GL_TEXTURE_2D, m_Colour[0]);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, m_Width);
  glTexSubImage2D(GL_TEXTURE_2D, 0, rect.x, rect.y, rect.w, rect.h, GL_RGBA, GL_UNSIGNED_BYTE,
                  &array(rect.x, rect.y));
  // upload2D and uploadRows send tightly packed rows without setting the row length, so it has to
  // be 0 again for them.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

Memory::Pointer<RenderTarget2D> createRenderTarget2D(int width, int height, bool depthBuffer) {
  return Memory::Pointer<RenderTarget2D>(
      GL_CompilePolicy::createRenderTarget2D(width, height, depthBuffer));
}

}  // namespace GPUTex
}  // namespace Vantor
