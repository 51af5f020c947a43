#pragma once
// 2D texture made from a checked array, owned through Memory::Pointer: the last
// release deletes the GL texture.

#include <cstdio>

#include "vantor/GPUTex/GL_CompilePolicy.h"

namespace Vantor {
namespace GPUTex {

template <class T_APIPolicy, class T_Format>
class Tex2D_interface {
 public:
  using Element = typename T_Format::Element;

  // Creates the texture with flags 0 and the array's extents. A failure is rethrown
  // with a "[caller]" line naming this wrapper.
  explicit Tex2D_interface(const Memory::Array2D<Element>& array)
      : m_Width(array.xsize()), m_Height(array.ysize()) {
    VANTOR_CALLER(m_Name = T_APIPolicy::template create2D<T_Format>(array, m_Flags));
  }
  // Creates the texture with flags 0, as wide as the array and `height` texels high:
  // the array's rows first, zero texels below (height at least the array's).
  Tex2D_interface(const Memory::Array2D<Element>& array, int height)
      : m_Width(array.xsize()), m_Height(height) {
    VANTOR_ASSERT(height >= array.ysize());
    VANTOR_CALLER(m_Name = T_APIPolicy::template create2DRows<T_Format>(array, height, m_Flags));
  }
  Tex2D_interface(const Tex2D_interface&) = delete;
  Tex2D_interface& operator=(const Tex2D_interface&) = delete;

  // A GL error at deletion cannot leave a destructor: it is reported on standard error.
  ~Tex2D_interface() {
    try {
      T_APIPolicy::destroy2D(m_Name);
    } catch (const Errors::Fatal& e) {
      std::fprintf(stderr, "%s\n", e.message());
    }
  }

  // Replaces the texels with `array`, which must have the texture's extents.
  void send(const Memory::Array2D<Element>& array) {
    VANTOR_ASSERT(array.xsize() == m_Width && array.ysize() == m_Height);
    VANTOR_CALLER(T_APIPolicy::template send2D<T_Format>(array, m_Name));
  }

  GLuint texture() const { return m_Name; }
  int w() const { return m_Width; }
  int h() const { return m_Height; }

 private:
  GLuint m_Name = 0;
  int m_Width;
  int m_Height;
  int m_Flags = 0;
};

using Tex2DRGBA = Tex2D_interface<GL_CompilePolicy, FormatRGBA8>;
using Tex2DSignedPair = Tex2D_interface<GL_CompilePolicy, FormatSignedPair16>;
using Tex2DHalfRGBA = Tex2D_interface<GL_CompilePolicy, FormatRGBA16F>;

}  // namespace GPUTex
}  // namespace Vantor
