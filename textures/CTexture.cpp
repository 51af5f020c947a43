/*
 * Stores a texture's pixels and derives its alpha channel. An ownership flag governs the array:
 * allocate() and applyAlpha() leave the texture owning its data, while the constructor that takes
 * a caller's array clears the flag, so the destructor leaves that array alone. loadAlpha() passes
 * through computeAlpha() and applyAlpha() when the pixels are still RGB.
 */
#include "textures/CTexture.h"

#include <cstdio>
#include <cstring>

#include "vantor/Errors/LibraryErrors.h"

namespace {

void copyName(char (&field)[CTexture::kNameSize], const char* name) {
  if (std::strlen(name) >= CTexture::kNameSize) {
    corbelError("Texture name too long (%.64s...)", name);
  }
  std::snprintf(field, sizeof field, "%s", name);
}

}  // namespace

CTexture::CTexture(const char* name) { copyName(m_Name, name); }

CTexture::CTexture(const char* name, int32_t width, int32_t height, bool alpha) {
  copyName(m_Name, name);
  allocate(width, height, alpha);
}

CTexture::CTexture(const char* name, uint8_t* data, int32_t width, int32_t height, bool alpha)
    : m_Data(data), m_Width(width), m_Height(height), m_Alpha(alpha), m_Owner(false) {
  copyName(m_Name, name);
}

CTexture::~CTexture() {
  // Without this test a reference texture would throw from its destructor. Inside a destructor the
  // call resolves to this class's unload(), not to an override.
  if (m_Owner) unload();
}

void CTexture::load() {}

void CTexture::unload() {
  if (!m_Owner) {
    corbelError(
        "Cannot unload a reference texture: it is not the texture object that has loaded data "
        "!");
  }
  delete[] m_Data;
  m_Data = nullptr;
  m_Width = m_Height = 0;
}

void CTexture::allocate(int32_t width, int32_t height, bool alpha) {
  if (width <= 0 || height <= 0) corbelError("Texture %s: bad size %dx%d", m_Name, width, height);
  // Allocated before the old array is freed, so a failed allocation leaves the texture as it was.
  uint8_t* data = new uint8_t[size_t(width) * size_t(height) * (alpha ? 4 : 3)]();
  if (m_Owner) delete[] m_Data;
  m_Data = data;
  m_Width = width;
  m_Height = height;
  m_Alpha = alpha;
  m_Owner = true;
}

void CTexture::applyAlpha(const alpha_functor& alpha) {
  // Read before m_Alpha changes, as it is the step through the old pixels.
  const int from = bytesPerPixel();
  const size_t count = size_t(m_Width) * size_t(m_Height);
  uint8_t* rgba = new uint8_t[count * 4];
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* src = m_Data + i * from;
    uint8_t* dst = rgba + i * 4;
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
    dst[3] = alpha(src[0], src[1], src[2]);
  }
  // A reference texture keeps its caller's data untouched and owns the copy from now on.
  if (m_Owner) delete[] m_Data;
  m_Data = rgba;
  m_Alpha = true;
  m_Owner = true;
}

void CTexture::computeAlpha(int r, int g, int b, int tolerance) {
  applyAlpha(alpha_color(tolerance, r, g, b));
}

void CTexture::loadAlpha(const CTexture& map) {
  if (map.width() != m_Width || map.height() != m_Height) {
    corbelError("Alpha map and texture should have same size !");
  }
  // Gives each pixel the fourth byte that the index i * 4 + 3 below relies on.
  if (!m_Alpha) computeAlpha(0, 0, 0, 0);
  const size_t count = size_t(m_Width) * size_t(m_Height);
  const int step = map.bytesPerPixel();
  for (size_t i = 0; i < count; ++i) m_Data[i * 4 + 3] = map.data()[i * step];
}
