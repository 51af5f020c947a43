#pragma once
// All GL work of the GPUTex module. Each call checks the GL error state where noted
// and turns a GL error into Vantor::Errors::Fatal naming the call.

#include <GL/gl.h>

#include "vantor/GPUTex/TexelFormats.h"
#include "vantor/Memory/Array.h"

namespace Vantor {
namespace GPUTex {

class RenderTarget2D;

// Texture creation flags: bit 0 asks for mipmaps (the system always passes 0).
constexpr int kMipmapped = 1;

struct GL_CompilePolicy {
  // New 2D texture filled from `array` (x along s, y along t). Throws
  // "GPUTex::create2D - GL Error" when a GL error is already pending, and the
  // send2D error when the upload fails.
  template <class T_Format>
  static GLuint create2D(const Memory::Array2D<typename T_Format::Element>& array, int flags) {
    checkNoError("GPUTex::create2D - GL Error");
    const GLuint name = newTexture(GL_TEXTURE_2D, flags);
    send2D<T_Format>(array, name);
    return name;
  }

  // New 2D texture of array.xsize() x `height` texels (height at least array.ysize())
  // holding `array` in its first rows and zero texels below. Throws like create2D.
  template <class T_Format>
  static GLuint create2DRows(const Memory::Array2D<typename T_Format::Element>& array, int height,
                             int flags) {
    checkNoError("GPUTex::create2D - GL Error");
    const GLuint name = newTexture(GL_TEXTURE_2D, flags);
    upload2D(array.xsize(), height, T_Format::kInternalFormat, T_Format::kFormat, T_Format::kType,
             nullptr, name);
    uploadRows(array.xsize(), array.ysize(), height, sizeof(typename T_Format::Element),
               T_Format::kFormat, T_Format::kType, array.raw(), name);
    return name;
  }

  // Replaces the whole level 0 of texture `name` with `array`. Throws
  // "GPUTex::send2D - GL Error" before (pending) or after the upload.
  template <class T_Format>
  static void send2D(const Memory::Array2D<typename T_Format::Element>& array, GLuint name) {
    upload2D(array.xsize(), array.ysize(), T_Format::kInternalFormat, T_Format::kFormat,
             T_Format::kType, array.raw(), name);
  }

  // New 3D RGBA8 texture filled from `array` (x along s, y along t, z along r).
  // Throws "GPUTex::create3D - GL Error" or "GPUTex::send3D - GL Error".
  static GLuint create3D(const Memory::Array3D<FormatRGBA8::Element>& array, int flags);
  static void send3D(const Memory::Array3D<FormatRGBA8::Element>& array, GLuint name);

  // Writes `array` into texture `name` at texel (x, y, z); the caller checks the extents.
  // Throws "GPUTex::sendSub3D - GL Error".
  static void sendSub3D(int x, int y, int z, const Memory::Array3D<FormatRGBA8::Element>& array,
                        GLuint name);

  // Delete the texture; throw "GPUTex::destroy2D - GL Error" / "...destroy3D..." when
  // GL reports an error afterwards.
  static void destroy2D(GLuint name);
  static void destroy3D(GLuint name);

  // Framebuffer with one RGBA8 colour texture and, when `depthBuffer`, a 32-bit depth
  // buffer. The caller owns the result. Throws the completeness messages with one
  // "[caller]" line.
  static RenderTarget2D* createRenderTarget2D(int width, int height, bool depthBuffer = true);

  // Throws for any status but complete: "... format not supported (WARNING: check
  // driver version!!)" for GL_FRAMEBUFFER_UNSUPPORTED_EXT, "... (unknow reason)" else.
  static void checkFramebufferStatus(GLenum status);

  // Throws `message` when glGetError reports an error.
  static void checkNoError(const char* message);

 private:
  static GLuint newTexture(GLenum target, int flags);
  static void upload2D(int width, int height, GLint internalFormat, GLenum format, GLenum type,
                       const void* texels, GLuint name);
  // Writes `rows` rows of `texels` (texelBytes each, width per row) at the top of
  // texture `name` and zero bytes into its rows from there down to `height`.
  static void uploadRows(int width, int rows, int height, size_t texelBytes, GLenum format,
                         GLenum type, const void* texels, GLuint name);
};

}  // namespace GPUTex
}  // namespace Vantor
