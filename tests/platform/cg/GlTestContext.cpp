/*
 * Opens a freeglut window to obtain a GL context and renders into a float texture, so that shader
 * results come back without being clamped or rounded to bytes. The context must exist before a
 * FloatTarget is made. Its constructor binds and clears the framebuffer, while drawing and reading
 * use whichever framebuffer is bound, so work with one target at a time.
 */
#include "GlTestContext.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glext.h>

namespace CgTest {

void ensureGLContext() {
  static bool created = false;
  if (created) return;
  int argc = 1;
  char name[] = "cg-test";
  char* argv[] = {name, nullptr};
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DEPTH);
  glutInitWindowSize(64, 64);
  glutCreateWindow("cg-test");
  created = true;
}

FloatTarget::FloatTarget(int width, int height) : m_Width(width), m_Height(height) {
  glGenTextures(1, &m_Texture);
  glBindTexture(GL_TEXTURE_2D, m_Texture);
  // The default minifying filter needs mipmaps; with level 0 alone the texture would be incomplete
  // when sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &m_Framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Texture, 0);
  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
}

FloatTarget::~FloatTarget() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &m_Framebuffer);
  glDeleteTextures(1, &m_Texture);
}

void FloatTarget::drawQuad() const {
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(-1, -1);
  glTexCoord2f(1, 0);
  glVertex2f(1, -1);
  glTexCoord2f(1, 1);
  glVertex2f(1, 1);
  glTexCoord2f(0, 1);
  glVertex2f(-1, 1);
  glEnd();
  glFinish();
}

std::vector<float> FloatTarget::read() const {
  std::vector<float> pixels(static_cast<size_t>(m_Width * m_Height * 4));
  glReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_FLOAT, pixels.data());
  return pixels;
}

std::vector<float> FloatTarget::texel(int x, int y) const {
  std::vector<float> all = read();
  // Four floats per texel, rows of m_Width texels: with a width of 8, texel (1, 2) starts at (2 *
  // 8 + 1) * 4 = 68.
  auto at = all.begin() + (y * m_Width + x) * 4;
  return std::vector<float>(at, at + 4);
}

}  // namespace CgTest
