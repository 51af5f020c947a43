/*
 * Spreads colours outward by one ring of texels per pass, with the flags deciding both which
 * texels take a colour and which may give one.
 */
#include "app/commands/TextureDilation.h"

void dilateTexture(Vantor::Image::ImageRGB& image, std::vector<uint8_t>& filled, int passes) {
  const int w = image.w();
  const int rows = w > 0 ? int(filled.size() / size_t(w)) : 0;
  const int kNeighbours[8][2] = {{-1, 0},  {1, 0},  {0, -1}, {0, 1},
                                 {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  for (int pass = 0; pass < passes; ++pass) {
    // New flags go into a copy, so a texel filled in this pass gives no colour until the next;
    // otherwise one pass would smear a colour along the whole scan.
    std::vector<uint8_t> next = filled;
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < w; ++x) {
        if (filled[size_t(y) * size_t(w) + size_t(x)] != 0) continue;
        for (const auto& d : kNeighbours) {
          const int nx = x + d[0], ny = y + d[1];
          if (nx < 0 || ny < 0 || nx >= w || ny >= rows) continue;
          if (filled[size_t(ny) * size_t(w) + size_t(nx)] == 0) continue;
          image.pixel(x, y) = image.pixel(nx, ny);
          next[size_t(y) * size_t(w) + size_t(x)] = 1;
          break;
        }
      }
    }
    filled.swap(next);
  }
}
