#pragma once
// Alpha from colour: the functors that CTexture::computeAlpha applies to every pixel.
#include <cstdint>
#include <cstdlib>

// Gives the alpha byte of a pixel from its red, green and blue bytes.
class alpha_functor {
 public:
  virtual ~alpha_functor() = default;
  virtual uint8_t operator()(uint8_t r, uint8_t g, uint8_t b) const = 0;
};

// Colour keying: transparent (0) when every channel is within `tolerance` of the key
// colour, opaque (255) otherwise. All values 0..255.
class alpha_color : public alpha_functor {
 public:
  alpha_color(int tolerance, int r, int g, int b)
      : m_Tolerance(tolerance), m_R(r), m_G(g), m_B(b) {}

  uint8_t operator()(uint8_t r, uint8_t g, uint8_t b) const override {
    const bool keyed = std::abs(r - m_R) <= m_Tolerance && std::abs(g - m_G) <= m_Tolerance &&
                       std::abs(b - m_B) <= m_Tolerance;
    return keyed ? 0 : 255;
  }

 private:
  int m_Tolerance, m_R, m_G, m_B;
};
