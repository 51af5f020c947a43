#pragma once
// A CPU-side 8-bit image, RGB or RGBA, read from a file by a derived class or built in
// memory, with the operations that derive its alpha channel. Failures throw
// CCorbelException.
#include <cstdint>

#include "textures/AlphaFunctor.h"

class CTexture {
 public:
  static constexpr int kNameSize = 256;

  // An image of width x height pixels (both > 0) that owns fresh, zeroed pixel data of
  // 3 bytes (RGB) or 4 bytes (RGBA) per pixel. `name` longer than 255 characters throws.
  CTexture(const char* name, int32_t width, int32_t height, bool alpha);
  // A reference texture over `data` (not null, width x height pixels of 3 or 4 bytes),
  // which stays owned by the caller and must outlive it.
  CTexture(const char* name, uint8_t* data, int32_t width, int32_t height, bool alpha);
  CTexture(const CTexture&) = delete;
  CTexture& operator=(const CTexture&) = delete;

  // Frees the pixel data when this texture owns them.
  virtual ~CTexture();

  // Reads the file named by name(); nothing in the base class.
  virtual void load();

  // Frees the pixel data; the size becomes 0 x 0. A texture that does not own its data throws
  // "Cannot unload a reference texture: ...".
  virtual void unload();

  // Replaces the pixels by RGBA ones whose alpha is 0 where every channel is within
  // `tolerance` of (r, g, b) and 255 elsewhere; the texture then owns the new data.
  virtual void computeAlpha(int r, int g, int b, int tolerance);

  // Sets every pixel's alpha to the red byte of the same pixel of `map`, first keying
  // black out when this texture has no alpha yet. `map` must have this texture's size,
  // else throws "Alpha map and texture should have same size !".
  virtual void loadAlpha(const CTexture& map);

  const char* name() const { return m_Name; }
  int32_t width() const { return m_Width; }
  int32_t height() const { return m_Height; }
  bool alpha() const { return m_Alpha; }
  int bytesPerPixel() const { return m_Alpha ? 4 : 3; }
  // Row 0 first (the top of the image), each row left to right; null once unloaded.
  uint8_t* data() { return m_Data; }
  const uint8_t* data() const { return m_Data; }
  // The first byte of pixel (x, y); no bounds check.
  uint8_t* pixel(int32_t x, int32_t y) {
    return m_Data + (int64_t(y) * m_Width + x) * bytesPerPixel();
  }
  const uint8_t* pixel(int32_t x, int32_t y) const {
    return m_Data + (int64_t(y) * m_Width + x) * bytesPerPixel();
  }

 protected:
  // An empty texture named `name` that owns what its load() will read.
  explicit CTexture(const char* name);

  // Replaces the pixel data by a fresh owned array of width x height pixels of 3 or 4
  // bytes. Sizes must be positive.
  void allocate(int32_t width, int32_t height, bool alpha);

 private:
  void applyAlpha(const alpha_functor& alpha);

  char m_Name[kNameSize];
  uint8_t* m_Data = nullptr;
  int32_t m_Width = 0, m_Height = 0;
  bool m_Alpha = false;
  bool m_Owner = true;
};
