/*
 * Runs the extension loader against a live GL context and checks its printed report, its plugin
 * registry and a number of the entry points it provides. The suite opens a single window, calls
 * zephInit() once and keeps the report; the tests then share that context, and those that create
 * GL objects delete them at the end. Results are read back from GL and compared byte by byte.
 */
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "zeph/Zeph.h"

namespace {

// One freeglut window supplies the context (Mesa under Xvfb).
class ZephGLTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char program[] = "test_zeph_gl";
    char* argv[] = {program, nullptr};
    int argc = 1;
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(64, 64);
    // Creating the window also makes its context current; GL can answer no queries before that, so
    // zephInit() comes after it.
    glutCreateWindow("zeph");
    testing::internal::CaptureStderr();
    zephInit();
    s_Report = testing::internal::GetCapturedStderr();
    // The capture swallowed the report, so it is written out again for the test log.
    std::fputs(s_Report.c_str(), stderr);
  }

  static std::string s_Report;
};

std::string ZephGLTest::s_Report;

// An unknown name counts as not loaded; the end() check comes first because end() must not be
// dereferenced.
bool loaded(const char* name) {
  const auto& plugins = zeph::zephRegistry::global().plugins();
  const auto found = plugins.find(name);
  return found != plugins.end() && found->second->loaded();
}

TEST_F(ZephGLTest, ReportListsTheSystemsEighteenPlugins) {
  EXPECT_EQ(zeph::zephRegistry::global().plugins().size(), 18u);
  EXPECT_NE(s_Report.find("[ OK ] GL_EXT_texture3D (required)\n"), std::string::npos);
  EXPECT_NE(s_Report.find("[ OK ] GL_EXT_framebuffer_object\n"), std::string::npos);
  // WGL is the Windows interface to GL, so under X11 this plugin is listed but fails to load.
  EXPECT_NE(s_Report.find("[FAIL] WGL_ARB_pbuffer\n"), std::string::npos);
  EXPECT_TRUE(loaded("GL_EXT_texture3D"));
  EXPECT_TRUE(loaded("GL_EXT_framebuffer_object"));
  EXPECT_TRUE(loaded("GL_ARB_draw_buffers"));
  EXPECT_TRUE(loaded("GL_ARB_vertex_buffer_object"));
  EXPECT_TRUE(loaded("GL_ARB_multitexture"));
}

TEST_F(ZephGLTest, Texture3DEntryPointsUploadAndUpdate) {
  // 2 x 2 x 2 RGBA texels numbered by their byte index; the sub-image rewrites texel
  // (1, 0, 1).
  std::vector<uint8_t> texels(2 * 2 * 2 * 4);
  // The largest value is 31 * 7 + 3 = 220, so nothing wraps and all 32 bytes differ; a misplaced
  // texel would show.
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>(i * 7 + 3);
  const uint8_t patch[4] = {250, 1, 128, 77};
  std::vector<uint8_t> expected = texels;
  // With x fastest, then y, then z, this is texel (1 * 2 + 0) * 2 + 1 = 5, at byte 20.
  const size_t patched = ((1 * 2 + 0) * 2 + 1) * 4;
  for (int c = 0; c < 4; ++c) expected[patched + c] = patch[c];

  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_3D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glTexImage3DEXT(GL_TEXTURE_3D, 0, GL_RGBA8, 2, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glTexSubImage3DEXT(GL_TEXTURE_3D, 0, 1, 0, 1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, patch);
  std::vector<uint8_t> read(texels.size(), 0);
  glGetTexImage(GL_TEXTURE_3D, 0, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(read, expected);
  glDeleteTextures(1, &texture);
}

TEST_F(ZephGLTest, FramebufferObjectEntryPointsRenderIntoATexture) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // The default minifying filter needs mipmaps, and only level 0 exists here, so the texture would
  // be incomplete without this.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);

  GLuint depth = 0;
  glGenRenderbuffersEXT(1, &depth);
  glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depth);
  // The size matches the texture's, since the EXT extension requires attachments of equal
  // dimensions.
  glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, 4, 2);

  GLuint framebuffer = 0;
  glGenFramebuffersEXT(1, &framebuffer);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture,
                            0);
  glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                               depth);
  ASSERT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT),
            static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
  const GLenum buffer = GL_COLOR_ATTACHMENT0_EXT;
  glDrawBuffersARB(1, &buffer);

  // Clear to a colour whose bytes are exact, then fill the right half by a scissor.
  glViewport(0, 0, 4, 2);
  glClearColor(51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // glClear ignores the viewport but obeys the scissor box, here columns 2 and 3 in both rows, so
  // columns 0 and 1 keep the first colour.
  glEnable(GL_SCISSOR_TEST);
  glScissor(2, 0, 2, 2);
  glClearColor(1.0f, 0.0f, 204 / 255.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  std::vector<uint8_t> pixels(4 * 2 * 4, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 4, 2, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      // Rows are 4 pixels of 4 bytes: pixel (2, 1) starts at (1 * 4 + 2) * 4 = 24.
      const uint8_t* p = &pixels[(y * 4 + x) * 4];
      const std::vector<uint8_t> expected =
          x < 2 ? std::vector<uint8_t>{51, 102, 153, 255} : std::vector<uint8_t>{255, 0, 204, 0};
      EXPECT_EQ(std::vector<uint8_t>(p, p + 4), expected) << x << "," << y;
    }
  }

  glGenerateMipmapEXT(GL_TEXTURE_2D);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glDeleteFramebuffersEXT(1, &framebuffer);
  glDeleteRenderbuffersEXT(1, &depth);
  glDeleteTextures(1, &texture);
  // GL holds an error until it is read, so this one check covers the calls above, mipmap
  // generation included.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
