#pragma once
// 8-bit images of 1, 3 or 4 channels held in one checked pixel array. Pixel (x, y)
// channel k is byte (x + y * width) * channels + k; row 0 is the top row of a file.

#include <cstdint>

#include "vantor/Math/Tuple.h"
#include "vantor/Memory/Array.h"

namespace Vantor {
namespace Image {

// Any image; the formats find the concrete kind through its dynamic type.
class Image {
 public:
  virtual ~Image() = default;
  virtual int w() const = 0;
  virtual int h() const = 0;
  virtual int numComp() const = 0;
  // The first pixel, the others following in storage order; null for an empty image.
  virtual void* raw() = 0;
  virtual const void* raw() const = 0;
};

// An image of T_N channels of type T per pixel.
template <class T, int T_N>
class Image_generic : public Image {
 public:
  using Pixel = Math::Tuple<T, T_N>;
  static_assert(sizeof(Pixel) == sizeof(T) * T_N, "a pixel is its channels, unpadded");

  // An empty image (0 x 0), to be filled by a read-back that allocates it.
  Image_generic() = default;
  // width x height pixels, every channel `fill`. Throws the allocation Fatal of
  // Memory::Array for negative or overflowing sizes.
  Image_generic(int width, int height, T fill) {
    m_Pixels.allocate(width, height);
    Pixel p;
    for (int k = 0; k < T_N; ++k) p[k] = fill;
    m_Pixels.fill(p);
  }

  int w() const override { return m_Pixels.xsize(); }
  int h() const override { return m_Pixels.ysize(); }
  int numComp() const override { return T_N; }
  void* raw() override { return m_Pixels.raw(); }
  const void* raw() const override { return m_Pixels.raw(); }

  // Checked access; out of range is the Fatal of Memory::Array2D.
  Pixel& pixel(int x, int y) { return m_Pixels(x, y); }
  const Pixel& pixel(int x, int y) const { return m_Pixels(x, y); }
  Memory::Array2D<Pixel>& pixels() { return m_Pixels; }
  const Memory::Array2D<Pixel>& pixels() const { return m_Pixels; }

 private:
  Memory::Array2D<Pixel> m_Pixels;
};

using ImageL8 = Image_generic<uint8_t, 1>;
using ImageRGB = Image_generic<uint8_t, 3>;
using ImageRGBA = Image_generic<uint8_t, 4>;

}  // namespace Image
}  // namespace Vantor
