#pragma once
// A GL context for the shading-language tests (a small freeglut window on the test
// display) and a float render target to read results back exactly.
#include <vector>

namespace CgTest {

// Creates the window and context once per process; later calls do nothing.
void ensureGLContext();

// A framebuffer object with one RGBA32F colour texture of width x height texels,
// bound (with its viewport) while the object lives.
class FloatTarget {
 public:
  FloatTarget(int width, int height);
  ~FloatTarget();
  FloatTarget(const FloatTarget&) = delete;
  FloatTarget& operator=(const FloatTarget&) = delete;

  // Draws the quad (-1,-1)..(1,1) with texture coordinates (0,0)..(1,1).
  void drawQuad() const;
  // All texels, RGBA, rows bottom to top.
  std::vector<float> read() const;
  // Texel (x, y), RGBA.
  std::vector<float> texel(int x, int y) const;

 private:
  int m_Width, m_Height;
  unsigned int m_Framebuffer = 0, m_Texture = 0;
};

}  // namespace CgTest
