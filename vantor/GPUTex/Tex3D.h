#pragma once
// 3D RGBA8 texture made from a checked array, owned through Memory::Pointer, with
// partial updates.

#include <cstdio>

#include "vantor/GPUTex/GL_CompilePolicy.h"

namespace Vantor {
namespace GPUTex {

template <class T_APIPolicy>
class Tex3D_interface {
 public:
  using Element = FormatRGBA8::Element;

  // Creates the texture with flags 0 and the array's extents; a failure is rethrown
  // with a "[caller]" line.
  explicit Tex3D_interface(const Memory::Array3D<Element>& array)
      : m_Width(array.xsize()), m_Height(array.ysize()), m_Depth(array.zsize()) {
    VANTOR_CALLER(m_Name = T_APIPolicy::create3D(array, m_Flags));
  }
  Tex3D_interface(const Tex3D_interface&) = delete;
  Tex3D_interface& operator=(const Tex3D_interface&) = delete;

  // A GL error at deletion cannot leave a destructor: it is reported on standard error.
  ~Tex3D_interface() {
    try {
      T_APIPolicy::destroy3D(m_Name);
    } catch (const Errors::Fatal& e) {
      std::fprintf(stderr, "%s\n", e.message());
    }
  }

  // Writes `array` at texel (x, y, z). The block must lie inside the texture (hard
  // assertions, unsigned comparisons); a GL failure is rethrown with a "[caller]" line.
  void send(unsigned x, unsigned y, unsigned z, const Memory::Array3D<Element>& array) {
    VANTOR_ASSERT_TEXT(x + unsigned(array.xsize()) <= unsigned(w()),
                       "x+array.xsize() <= Tex3D_interface<T_APIPolicy>::w()");
    VANTOR_ASSERT_TEXT(y + unsigned(array.ysize()) <= unsigned(h()),
                       "y+array.ysize() <= Tex3D_interface<T_APIPolicy>::h()");
    VANTOR_ASSERT_TEXT(z + unsigned(array.zsize()) <= unsigned(d()),
                       "z+array.zsize() <= Tex3D_interface<T_APIPolicy>::d()");
    VANTOR_CALLER(T_APIPolicy::sendSub3D(int(x), int(y), int(z), array, m_Name));
  }

  GLuint texture() const { return m_Name; }
  int w() const { return m_Width; }
  int h() const { return m_Height; }
  int d() const { return m_Depth; }

 private:
  GLuint m_Name = 0;
  int m_Width;
  int m_Height;
  int m_Depth;
  int m_Flags = 0;
};

using Tex3DRGBA = Tex3D_interface<GL_CompilePolicy>;

}  // namespace GPUTex
}  // namespace Vantor
