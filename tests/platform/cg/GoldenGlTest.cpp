// Every expected GLSL file compiles, and every pass links, on this machine's GL.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include "GlTestContext.h"
#include "GoldenFiles.h"

namespace {

using namespace CgTest;

// Compiles and links one pair on GL; "" or the driver's log.
std::string compileOnGL(const std::string& vertex, const std::string& fragment) {
  // Collects the messages of both stages, so one run reports a broken vertex and a broken fragment
  // shader together.
  std::string log;
  GLuint program = glCreateProgram();
  for (int i = 0; i < 2; ++i) {
    const std::string& text = i == 0 ? vertex : fragment;
    // An empty text means the pair lacks this stage, so the program links with the other stage
    // alone.
    if (text.empty()) continue;
    GLuint shader = glCreateShader(i == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const char* p = text.c_str();
    glShaderSource(shader, 1, &p, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char buffer[4096] = {0};
      glGetShaderInfoLog(shader, sizeof buffer - 1, nullptr, buffer);
      // The prefix keeps the log non-empty even when the driver gives no message, so a failed
      // compile cannot pass as success.
      log += std::string(i == 0 ? "vertex: " : "fragment: ") + buffer;
    }
    glAttachShader(program, shader);
    // GL only marks an attached shader for deletion; it is freed once glDeleteProgram below
    // detaches it.
    glDeleteShader(shader);
  }
  // Linking is tried only if both stages compiled, since a link error would merely repeat their
  // failure.
  if (log.empty()) {
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      char buffer[4096] = {0};
      glGetProgramInfoLog(program, sizeof buffer - 1, nullptr, buffer);
      log += std::string("link: ") + buffer;
    }
  }
  glDeleteProgram(program);
  return log;
}

class GoldenOnGL : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenOnGL, CompilesAndLinks) {
  const std::string& name = GetParam();
  Translated actual;
  std::string listing;
  ASSERT_TRUE(translate(name, actual, listing)) << listing;
  ensureGLContext();
  for (const auto& pair : actual.pairs) EXPECT_EQ(compileOnGL(pair.first, pair.second), "") << name;
}

INSTANTIATE_TEST_SUITE_P(Files, GoldenOnGL, ::testing::ValuesIn(goldenInputs()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // The file name becomes the test's name, and gtest accepts only
                           // letters, digits and underscores there.
                           return info.param;
                         });

}  // namespace
