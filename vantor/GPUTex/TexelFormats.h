#pragma once
// The texel formats of the system's textures: array element and GL upload formats.

#include <GL/gl.h>

#include <cstdint>

#include "vantor/CppHelpers/Half.h"
#include "vantor/Math/Tuple.h"

namespace Vantor {
namespace GPUTex {

// RGBA colour, one byte per channel (2D and 3D).
struct FormatRGBA8 {
  using Element = Math::Tuple<uint8_t, 4>;
  static constexpr GLint kInternalFormat = GL_RGBA8;
  static constexpr GLenum kFormat = GL_RGBA;
  static constexpr GLenum kType = GL_UNSIGNED_BYTE;
};

// Two signed 16-bit values (the uv map's brood origins). The signed HILO format of the
// original hardware does not exist in Mesa; the two-component signed normalised
// 16-bit format stands in. The upload stays pairs of shorts, and a shader reads
// value * 32767 (rounded) to get the integer back.
struct FormatSignedPair16 {
  using Element = Math::Tuple<int16_t, 2>;
  static constexpr GLint kInternalFormat = GL_RG16_SNORM;
  static constexpr GLenum kFormat = GL_RG;
  static constexpr GLenum kType = GL_SHORT;
};

// Four half floats (the tile map's positions and validity).
struct FormatRGBA16F {
  using Element = Math::Tuple<CppHelpers::half, 4>;
  static constexpr GLint kInternalFormat = GL_RGBA16F_ARB;
  static constexpr GLenum kFormat = GL_RGBA;
  static constexpr GLenum kType = GL_HALF_FLOAT_ARB;
};

static_assert(sizeof(FormatRGBA8::Element) == 4, "RGBA8 texels are 4 bytes");
static_assert(sizeof(FormatSignedPair16::Element) == 4, "pair texels are 2 shorts");
static_assert(sizeof(FormatRGBA16F::Element) == 8, "half texels are 4 halves");

}  // namespace GPUTex
}  // namespace Vantor
