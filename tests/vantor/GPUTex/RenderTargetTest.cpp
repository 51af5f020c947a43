/*
 * Covers RenderTarget2D from creation to readBack, with glClear and the scissor box as the only
 * drawing, so no shader is involved. A target is bound, cleared, unbound and then read into an
 * Array2D whose row 0 is the bottom row. The last test passes framebuffer status codes straight to
 * the check that creation errors come from, since a working driver would not produce them on
 * request.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/GlContext.h"
#include "vantor/GPUTex/GL_CompilePolicy.h"
#include "vantor/GPUTex/RenderTarget2D.h"

using namespace Vantor;
using namespace Vantor::GPUTex;
using Rgba = FormatRGBA8::Element;

TEST(RenderTarget2D, DrawAndReadBack) {
  testsupport::ensureGlContext();
  Memory::Pointer<RenderTarget2D> rt = createRenderTarget2D(7, 5);
  rt->bind();
  glViewport(0, 0, 7, 5);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The bottom row (t = 0) in green.
  glEnable(GL_SCISSOR_TEST);
  // Limits the second clear to row 0, which leaves rows 1 to 4 red.
  glScissor(0, 0, 7, 1);
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  rt->unbind();

  Memory::Array2D<Rgba> back;
  rt->readBack(back);
  ASSERT_EQ(back.xsize(), 7);
  ASSERT_EQ(back.ysize(), 5);
  // Green at y = 0 and red at y = 4 prove that the rows are not flipped on the way back.
  EXPECT_EQ(back(3, 0), Rgba(0, 255, 0, 255));
  EXPECT_EQ(back(6, 4), Rgba(255, 0, 0, 255));
  rt->readBack(back);  // a second read into the same array
  EXPECT_EQ(back(0, 1), Rgba(255, 0, 0, 255));

  Memory::Array2D<Rgba> wrong;
  // 5 x 7 holds as many elements as 7 x 5, so the refusal must come from comparing the dimensions,
  // not the total.
  wrong.allocate(5, 7);
  try {
    rt->readBack(wrong);
    FAIL();
  } catch (const Errors::Fatal& e) {
    EXPECT_STREQ(e.message(), "RenderTarget2D::readBack - array is not empty and has wrong size!");
  }
  EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST(RenderTarget2D, WithoutDepthBufferIsCompleteAndReadsBack) {
  testsupport::ensureGlContext();
  Memory::Pointer<RenderTarget2D> rt = createRenderTarget2D(3, 2, false);
  rt->bind();
  glViewport(0, 0, 3, 2);
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  rt->unbind();
  Memory::Array2D<Rgba> back;
  rt->readBack(back);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(back(x, y), Rgba(0, 0, 255, 255)) << x << " " << y;
  // Drops the only reference while the context is still there, so the error check below also
  // covers the release of the target.
  rt = Memory::Pointer<RenderTarget2D>();
  EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST(RenderTarget2D, RefusedFormatNamesTheDriverWithOneCallerLine) {
  try {
    GL_CompilePolicy::checkFramebufferStatus(GL_FRAMEBUFFER_UNSUPPORTED_EXT);
    FAIL();
  } catch (const Errors::Fatal& e) {
    const std::string m = e.message();
    const std::string first =
        "GL_CompilePolicy::createRenderTarget2D - cannot create FBO - format not supported "
        "(WARNING: check driver version!!)\n  [caller] file ";
    EXPECT_EQ(m.rfind(first, 0), 0u) << m;
    // No line break after the prefix means that the text ends within its first caller line.
    EXPECT_EQ(m.find('\n', first.size()), std::string::npos) << m;
  }
  try {
    GL_CompilePolicy::checkFramebufferStatus(GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT);
    FAIL();
  } catch (const Errors::Fatal& e) {
    // The expected prefix ends in a line break, so something must follow the message.
    EXPECT_EQ(
        std::string(e.message())
            .rfind("GL_CompilePolicy::createRenderTarget2D - cannot create FBO (unknow reason)\n",
                   0),
        0u);
  }
}
