#pragma once
// A rectangle of pixels: columns x to x + w - 1 of rows y to y + h - 1.

namespace Vantor {
namespace Math {

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};

}  // namespace Math
}  // namespace Vantor
