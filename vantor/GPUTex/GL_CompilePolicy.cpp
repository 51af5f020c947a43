/*
 * Creates, fills and deletes GL textures and builds framebuffers, turning the errors it checks for
 * into Fatal. Texture creation goes through newTexture, which leaves the new name bound, and then
 * to an upload; the header's templates supply the format constants. createRenderTarget2D instead
 * makes its objects directly and hands them to a RenderTarget2D. The functions share the binding
 * and pixel-store state of the GL context, which has to be current.
 */
#include "vantor/GPUTex/GL_CompilePolicy.h"

#include <algorithm>
#include <vector>

#include "vantor/GPUTex/RenderTarget2D.h"
#include "zeph/Zeph.h"

ZEPH_LOAD(GL_EXT_framebuffer_object)
ZEPH_LOAD(GL_ARB_draw_buffers)
ZEPH_REQUIRE(GL_EXT_texture3D)

namespace Vantor {
namespace GPUTex {

void GL_CompilePolicy::checkNoError(const char* message) {
  // glGetError also clears the flag it returns, so a reported error does not resurface at the next
  // check.
  if (glGetError() != GL_NO_ERROR) Errors::fatal("%s", message);
}

GLuint GL_CompilePolicy::newTexture(GLenum target, int flags) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(target, name);
  // GL's default minifying filter expects mipmaps, so a texture with level 0 alone needs another
  // one set. Automatic generation has to be on before the upload that triggers it.
  if (flags & kMipmapped) {
    glTexParameteri(target, GL_GENERATE_MIPMAP, GL_TRUE);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  } else {
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  return name;
}

void GL_CompilePolicy::upload2D(int width, int height, GLint internalFormat, GLenum format,
                                GLenum type, const void* texels, GLuint name) {
  // An error left by earlier GL calls stops here, so the check after the upload concerns only the
  // calls in between.
  checkNoError("GPUTex::send2D - GL Error");
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glBindTexture(GL_TEXTURE_2D, name);
  // Null texels reserve storage with undefined contents; create2DRows relies on this and then
  // fills the rows through uploadRows.
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, texels);
  checkNoError("GPUTex::send2D - GL Error");
}

void GL_CompilePolicy::uploadRows(int width, int rows, int height, size_t texelBytes, GLenum format,
                                  GLenum type, const void* texels, GLuint name) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glBindTexture(GL_TEXTURE_2D, name);
  if (rows > 0) glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, rows, format, type, texels);
  // The rows below in strips of one zero buffer.
  constexpr int kStrip = 64;
  // Strips keep the buffer at 64 rows however tall the texture is. With rows 100 and height 256
  // they start at 100, 164 and 228, and the last is min(64, 28) = 28 rows high; with rows equal to
  // height the loop does not run.
  const std::vector<unsigned char> zeros(size_t(width) * kStrip * texelBytes, 0);
  for (int y = rows; y < height; y += kStrip) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width, std::min(kStrip, height - y), format, type,
                    zeros.data());
  }
  checkNoError("GPUTex::send2D - GL Error");
}

GLuint GL_CompilePolicy::create3D(const Memory::Array3D<FormatRGBA8::Element>& array, int flags) {
  const GLuint name = newTexture(GL_TEXTURE_3D, flags);
  checkNoError("GPUTex::create3D - GL Error");
  send3D(array, name);
  return name;
}

void GL_CompilePolicy::send3D(const Memory::Array3D<FormatRGBA8::Element>& array, GLuint name) {
  glBindTexture(GL_TEXTURE_3D, name);
  glTexImage3DEXT(GL_TEXTURE_3D, 0, GL_RGBA8, array.xsize(), array.ysize(), array.zsize(), 0,
                  GL_RGBA, GL_UNSIGNED_BYTE, array.raw());
  checkNoError("GPUTex::send3D - GL Error");
}

void GL_CompilePolicy::sendSub3D(int x, int y, int z,
                                 const Memory::Array3D<FormatRGBA8::Element>& array, GLuint name) {
  glBindTexture(GL_TEXTURE_3D, name);
  glTexSubImage3DEXT(GL_TEXTURE_3D, 0, x, y, z, array.xsize(), array.ysize(), array.zsize(),
                     GL_RGBA, GL_UNSIGNED_BYTE, array.raw());
  checkNoError("GPUTex::sendSub3D - GL Error");
}

void GL_CompilePolicy::destroy2D(GLuint name) {
  glDeleteTextures(1, &name);
  checkNoError("GPUTex::destroy2D - GL Error");
}

void GL_CompilePolicy::destroy3D(GLuint name) {
  glDeleteTextures(1, &name);
  checkNoError("GPUTex::destroy3D - GL Error");
}

void GL_CompilePolicy::checkFramebufferStatus(GLenum status) {
  if (status == GL_FRAMEBUFFER_COMPLETE_EXT) return;
  // Both failures are thrown and caught within this function, so the "[caller]" line names this
  // spot, not the code that asked for the target.
  VANTOR_CALLER({
    if (status == GL_FRAMEBUFFER_UNSUPPORTED_EXT) {
      Errors::fatal(
          "GL_CompilePolicy::createRenderTarget2D - cannot create FBO - format not supported "
          "(WARNING: check driver version!!)");
    }
    Errors::fatal("GL_CompilePolicy::createRenderTarget2D - cannot create FBO (unknow reason)");
  });
}

RenderTarget2D* GL_CompilePolicy::createRenderTarget2D(int width, int height, bool depthBuffer) {
  GLuint framebuffer = 0, depth = 0, colour = 0;
  glGenFramebuffersEXT(1, &framebuffer);
  if (depthBuffer) glGenRenderbuffersEXT(1, &depth);

  // Colour texture, no data yet.
  glGenTextures(1, &colour);
  glBindTexture(GL_TEXTURE_2D, colour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  if (depthBuffer) {
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depth);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT32, width, height);
  }

  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, colour, 0);
  if (depthBuffer) {
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 depth);
  }
  // The target owns its GL objects from here on, so a refused one is deleted again.
  RenderTarget2D* rt = new RenderTarget2D(framebuffer, depth, colour, width, height);
  // The status describes the bound framebuffer, so it is read before unbinding; unbinding before
  // the check leaves the window's framebuffer bound on failure too.
  const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  try {
    checkFramebufferStatus(status);
  } catch (...) {
    delete rt;
    throw;
  }
  return rt;
}

}  // namespace GPUTex
}  // namespace Vantor
