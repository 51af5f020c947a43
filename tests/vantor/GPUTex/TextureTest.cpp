/*
 * Uploads arrays as 2D and 3D textures and reads them back with plain glGetTexImage, so the upload
 * is checked without the library's own reading code. The sources are asymmetric or numbered, which
 * makes a misplaced texel visible. Other tests cover the lifetime of the GL texture behind a
 * shared Pointer, the failure of creation when a GL error is pending, and the range checks of
 * partial 3D updates.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/GlContext.h"
#include "vantor/GPUTex/Tex2D.h"
#include "vantor/GPUTex/Tex3D.h"
#include "vantor/Memory/Pointer.h"

using namespace Vantor;
using namespace Vantor::GPUTex;

namespace {

class GPUTex : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::ensureGlContext();
    // Creating a texture fails when a GL error is already pending, so leftovers of an earlier test
    // must be drained first.
    while (glGetError() != GL_NO_ERROR) {
    }
  }
};

using Rgba = FormatRGBA8::Element;

// A 6 x 5 "F" in red on blue, alpha rising with x, so flips and swaps cannot pass.
Memory::Array2D<Rgba> letterF() {
  Memory::Array2D<Rgba> a;
  a.allocate(6, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      // The stem is column 1 and the long bar row 4, so the letter stands upright when row 0 is at
      // the bottom. Alpha reaches 40 * 5 = 200 and does not overflow its byte.
      const bool ink = x == 1 || (y == 4 && x < 5) || (y == 2 && x < 4);
      a(x, y) = ink ? Rgba(255, 0, 0, 40 * x) : Rgba(0, 0, 255, 40 * x);
    }
  return a;
}

}  // namespace

TEST_F(GPUTex, TwoDimensionalFormatsUploadInStorageOrder) {
  const Memory::Array2D<Rgba> f = letterF();
  Memory::Pointer<Tex2DRGBA> colour(new Tex2DRGBA(f));
  EXPECT_EQ(colour->w(), 6);
  EXPECT_EQ(colour->h(), 5);
  Memory::Array2D<Rgba> back;
  // glGetTexImage writes through a bare pointer, so the array must already have room for the 6 * 5
  // * 4 bytes.
  back.allocate(6, 5);
  glBindTexture(GL_TEXTURE_2D, colour->texture());
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.raw());
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(back(x, y), f(x, y)) << x << "," << y;

  Memory::Array2D<FormatSignedPair16::Element> pairs;
  pairs.allocate(3, 2);
  // The values need a sign and more than 8 bits: (2, 1) holds 2 - 300 = -298 and 2001.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      pairs(x, y) = FormatSignedPair16::Element(x - 300 * y, 1000 * x + y);
  Memory::Pointer<Tex2DSignedPair> pairTex(new Tex2DSignedPair(pairs));
  int16_t shorts[12];
  glBindTexture(GL_TEXTURE_2D, pairTex->texture());
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RG, GL_SHORT, shorts);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(shorts[2 * i], pairs.raw()[i][0]);
    EXPECT_EQ(shorts[2 * i + 1], pairs.raw()[i][1]);
  }

  Memory::Array2D<FormatRGBA16F::Element> halves;
  halves.allocate(2, 1);
  // 65504 is the largest finite half.
  halves(0, 0) = FormatRGBA16F::Element(0.25f, -1.5f, 65504.0f, 1.0f);
  halves(1, 0) = FormatRGBA16F::Element(0.0f, 0.1f, -2.0f, 0.0f);
  Memory::Pointer<Tex2DHalfRGBA> halfTex(new Tex2DHalfRGBA(halves));
  float floats[8];
  glBindTexture(GL_TEXTURE_2D, halfTex->texture());
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, floats);
  // The comparison uses the stored halves, not the literals, because 0.1 has no exact half. Index
  // i / 4 is the texel and i % 4 the component: float 5 is the green of texel 1.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(floats[i], float(halves.raw()[i / 4][i % 4])) << i;
  EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(GPUTex, LastReleaseDeletesTheTexture) {
  GLuint name;
  {
    Memory::Pointer<Tex2DRGBA> a(new Tex2DRGBA(letterF()));
    Memory::Pointer<Tex2DRGBA> b(a);
    name = a->texture();
    // b still holds a reference, so the GL name must outlive this reset and disappear only at the
    // end of the scope.
    a.reset();
    EXPECT_TRUE(glIsTexture(name));
  }
  EXPECT_FALSE(glIsTexture(name));
}

TEST_F(GPUTex, PendingErrorFailsCreationWithCallerLine) {
  glEnable(0xffff);  // leaves GL_INVALID_ENUM behind
  try {
    Tex2DRGBA t(letterF());
    FAIL();
  } catch (const Errors::Fatal& e) {
    const std::string m = e.message();
    EXPECT_EQ(m.rfind("GPUTex::create2D - GL Error\n  [caller] file ", 0), 0u) << m;
    // Exactly one line break: the message and a single caller line.
    EXPECT_EQ(m.find('\n', m.find('\n') + 1), std::string::npos) << m;
  }
}

TEST_F(GPUTex, PartialThreeDimensionalUpdates) {
  Memory::Array3D<Rgba> zero;
  zero.allocate(4, 4, 4);
  zero.fill(Rgba(0, 0, 0, 0));
  Tex3DRGBA tex(zero);
  Memory::Array3D<Rgba> block;
  block.allocate(2, 2, 2);
  // Eight different values, so a texel read back tells which element of the block it came from.
  for (int i = 0; i < 8; ++i) block.raw()[i] = Rgba(i, 2 * i, 3 * i, 1);
  tex.send(2, 2, 2, block);  // ends exactly at the edge

  Memory::Array3D<Rgba> back;
  back.allocate(4, 4, 4);
  glBindTexture(GL_TEXTURE_3D, tex.texture());
  glGetTexImage(GL_TEXTURE_3D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.raw());
  // The block sits at offset 2 on each axis: (3, 2, 3) minus (2, 2, 2) is (1, 0, 1). Texel (1, 1,
  // 1) lies outside it and must stay zero.
  EXPECT_EQ(back(3, 2, 3), block(1, 0, 1));
  EXPECT_EQ(back(2, 3, 2), block(0, 1, 0));
  EXPECT_EQ(back(1, 1, 1), Rgba(0, 0, 0, 0));

  // This style runs the test again in a fresh process instead of continuing in a bare fork, which
  // matters when a GL driver has started threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 3 + 2 = 5 exceeds the width of 4. The case below does the same along z, so the two axes are
  // seen to be checked separately.
  EXPECT_EXIT(tex.send(3, 2, 2, block), testing::ExitedWithCode(255),
              "ASSERT FAILED\\*\\* x\\+array.xsize\\(\\) <= Tex3D_interface<T_APIPolicy>::w\\(\\)");
  EXPECT_EXIT(tex.send(2, 2, 3, block), testing::ExitedWithCode(255),
              "ASSERT FAILED\\*\\* z\\+array.zsize\\(\\) <= Tex3D_interface<T_APIPolicy>::d\\(\\)");
}
