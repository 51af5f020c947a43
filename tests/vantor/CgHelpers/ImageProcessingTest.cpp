/*
 * Draws with CgImageProcessing into small off-screen targets, reads the texels back and compares
 * them with values computed on the CPU. The shared effect turns the pixel position into red and
 * green and writes a constant into blue, so one texel shows both where it was shaded and how
 * often. The drawing tests share one order: init the effect, set parameters or activate a
 * technique, bind a target, apply, unbind, read back. The last test compiles a broken shader and
 * checks the message, the stderr listing and the dumped source.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/GlContext.h"
#include "vantor/CgHelpers/CgImageProcessing.h"
#include "vantor/CgHelpers/ImageProcessingHeader.h"
#include "vantor/CppHelpers/Format.h"
#include "vantor/GPUTex/RenderTarget2D.h"

using namespace Vantor;
using namespace Vantor::CgHelpers;
using Rgba = GPUTex::FormatRGBA8::Element;

namespace {

// Written like the paint effect: the header, ps_main, the footer, and t_init copying
// Previous. ps_main writes the pixel position it receives, scaled to 0..1.
const char* kEffect =
    "CG_IMAGE_PROCESSING_SHADER_HEADER\n"
    "sampler2D Previous = sampler_state { MinFilter = Nearest; MagFilter = Nearest; };\n"
    "float2 Scale;\n"
    "float4 ps_main(VS_OUTPUT In) : COLOR\n"
    "{\n"
    "  return float4(In.Tex * Scale, 1.0 / 255.0, 1);\n"
    "}\n"
    "float4 ps_copy(VS_OUTPUT In) : COLOR\n"
    "{\n"
    "  return tex2D(Previous, In.Tex * InvDestRegionSize);\n"
    "}\n"
    "CG_IMAGE_PROCESSING_SHADER_FOOTER\n"
    "technique t_init { pass P0 {\n"
    "  VertexProgram = compile CG_PROFILE_VP vs_image_processing();\n"
    "  FragmentProgram = compile CG_PROFILE_FP ps_copy(); } }\n";

class ImageProcessing : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::ensureGlContext();
    // glGetError hands out recorded errors one call at a time, so the loop drains what earlier
    // tests left. Otherwise the GL_NO_ERROR checks at the end of a test could report somebody
    // else's error.
    while (glGetError() != GL_NO_ERROR) {
    }
  }
};

// The effect with ps_main's positions scaled by 1 / `divisor`.
void initScaled(CgImageProcessing& ip, CgParameter& scale, float divisor) {
  ip.init(kEffect);
  // The parameter is looked up in the compiled shader, so ip.init has to come first. The divisor
  // must exceed the target's width and height to keep the colours below 1, where an 8-bit channel
  // would clamp: 7 x 5 uses 8, 29 x 23 uses 32.
  scale.init(ip.shader(), "Scale");
  scale.set(1.0f / divisor, 1.0f / divisor);
}

// Pixel (x, y) written once by ps_main at its centre, scaled by 1 / `divisor`.
void expectCentre(const Rgba& pixel, int x, int y, double divisor) {
  SCOPED_TRACE(testing::Message() << x << "," << y);
  // 1 / 255 is stored as exactly 1, while a pixel that was not drawn keeps the 0 of the clear.
  EXPECT_EQ(pixel[2], 1);
  // Centres lie at half positions: x = 3 with divisor 8 gives 3.5 / 8 * 255 = 111.6, so 112. The
  // tolerance of 1 absorbs rounding and stays well below the step between neighbours, about 32 for
  // divisor 8 and 8 for divisor 32.
  EXPECT_NEAR(pixel[0], std::lround((x + 0.5) / divisor * 255), 1);
  EXPECT_NEAR(pixel[1], std::lround((y + 0.5) / divisor * 255), 1);
}

}  // namespace

TEST_F(ImageProcessing, ApplyWritesEveryPixelOnceAtItsCentre) {
  CgImageProcessing ip;
  CgParameter scale;
  initScaled(ip, scale, 8.0f);

  Memory::Pointer<GPUTex::RenderTarget2D> rt = GPUTex::createRenderTarget2D(7, 5);
  // Deliberately awkward state: a viewport unlike the 7 x 5 target, and culling switched on. The
  // drawing must still cover the whole target, and both settings must be found unchanged after
  // unbind.
  glViewport(3, 4, 50, 60);
  glEnable(GL_CULL_FACE);
  rt->bind();
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  // Additive blending: a pixel written twice would show 2 in blue.
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  ip.apply(7, 5);
  glDisable(GL_BLEND);
  rt->unbind();

  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 3);
  EXPECT_EQ(viewport[3], 60);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  glDisable(GL_CULL_FACE);

  Memory::Array2D<Rgba> back;
  rt->readBack(back);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) expectCentre(back(x, y), x, y, 8);
  EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(ImageProcessing, RectanglesWriteTheirPixelsOnceAtTheirCentresAndNothingElse) {
  CgImageProcessing ip;
  CgParameter scale;
  initScaled(ip, scale, 32.0f);
  const int W = 29, H = 23;
  // The first rectangle starts at the origin, the second ends exactly at the far corner (24 + 5 =
  // 29, 20 + 3 = 23) and the third is a single pixel. They must not overlap, because a shared
  // pixel would be drawn twice and fail the blue check.
  const std::vector<Math::PixelRect> rects = {
      {0, 0, 5, 3}, {24, 20, 5, 3}, {7, 9, 1, 1}, {10, 4, 9, 6}};
  auto inside = [&](int x, int y) {
    for (const Math::PixelRect& r : rects)
      if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
    return false;
  };

  Memory::Pointer<GPUTex::RenderTarget2D> rt = GPUTex::createRenderTarget2D(W, H);
  rt->bind();
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  ip.apply(W, H, rects);
  glDisable(GL_BLEND);
  rt->unbind();

  // Read back in part: texels outside the rectangles read keep their marker.
  Memory::Array2D<Rgba> back;
  back.allocate(W, H);
  // Drawn pixels have alpha 255 and cleared ones 0, so a 9 can only be a texel that the partial
  // reads left alone.
  back.fill(Rgba(9, 9, 9, 9));
  for (const Math::PixelRect& r : rects) rt->readBack(back, r);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      if (inside(x, y)) {
        expectCentre(back(x, y), x, y, 32);
      } else {
        EXPECT_EQ(back(x, y), Rgba(9, 9, 9, 9)) << x << "," << y;
      }
    }
  // Nothing outside them was drawn.
  Memory::Array2D<Rgba> all;
  rt->readBack(all);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (!inside(x, y)) {
        EXPECT_EQ(all(x, y), Rgba(0, 0, 0, 0)) << x << "," << y;
      }
  EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(ImageProcessing, SecondTechniqueCopiesPreviousAndQuadIsShared) {
  const int initsBefore = imageProcessingInitCount();
  CgImageProcessing ip;
  ip.init(kEffect);
  CgTechnique copy;
  copy.init(ip.shader(), "t_init");
  CgParameter previous;
  previous.init(ip.shader(), "Previous");
  // One init of the effect counts once; looking up a technique and a parameter in its shader adds
  // nothing.
  EXPECT_EQ(imageProcessingInitCount(), initsBefore + 1);

  // Source: a 3 x 2 target with distinct colours per pixel.
  Memory::Pointer<GPUTex::RenderTarget2D> src = GPUTex::createRenderTarget2D(3, 2);
  Memory::Pointer<GPUTex::RenderTarget2D> dst = GPUTex::createRenderTarget2D(3, 2);
  src->bind();
  glEnable(GL_SCISSOR_TEST);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      // glClear respects the scissor box, so each clear colours one pixel. Pixel (2, 1), for
      // instance, gets red 0.5 and green 0.5, and no two of the six share a colour.
      glScissor(x, y, 1, 1);
      glClearColor(x / 4.0f, y / 2.0f, 0.25f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
    }
  glDisable(GL_SCISSOR_TEST);
  src->unbind();

  // The technique is activated after ip.init and before ip.apply, so apply has to draw with
  // ps_copy; ps_main would write positions instead of the source's colours.
  copy.activate();
  previous.setTexture(src->texture());
  dst->bind();
  ip.apply(3, 2);
  dst->unbind();

  Memory::Array2D<Rgba> a, b;
  src->readBack(a);
  dst->readBack(b);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(a.raw()[i], b.raw()[i]) << i;
  EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(ImageProcessing, CompileFailureDumpsTheFullSource) {
  const char* broken =
      "CG_IMAGE_PROCESSING_SHADER_HEADER\n"
      "float4 not_main(VS_OUTPUT In) : COLOR { return float4(1); }\n"
      "CG_IMAGE_PROCESSING_SHADER_FOOTER\n";
  // Removes a dump left by an earlier run, so that the file read below can only come from this
  // failure.
  std::remove("CgImageProcessing_lasterror.cg");
  CgImageProcessing ip;
  testing::internal::CaptureStderr();
  try {
    ip.init(broken);
    FAIL();
  } catch (const Errors::Fatal& e) {
    const std::string m = e.message();
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(m.rfind("Cg Error (see std::err)\n  [caller] file ", 0), 0u) << m;
    // Searching on from the first line break finds no second one, so exactly one caller line was
    // added.
    EXPECT_EQ(m.find('\n', m.find('\n') + 1), std::string::npos) << m;
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Cg error: "), std::string::npos) << err;
  EXPECT_NE(err.find(" last listing: "), std::string::npos) << err;
  EXPECT_NE(err.find("-= ERROR - Cg Compilation =-"), std::string::npos);
  const std::string dumped = CppHelpers::loadFileIntoString("CgImageProcessing_lasterror.cg");
  // The dump is the text handed to the compiler: the built-in header, a blank line, then the
  // caller's source unchanged.
  EXPECT_EQ(dumped, std::string(kImageProcessingHeader) + "\n\n" + broken);
  std::remove("CgImageProcessing_lasterror.cg");
}
