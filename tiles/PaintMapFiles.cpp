#include "tiles/PaintMapFiles.h"

#include "vantor/Errors/Errors.h"
#include "vantor/Image/ImageFormat.h"

using Vantor::Math::Tuple4b;

void savePaintImage(const char* fileName, const PaintTargets& targets,
                    const Vantor::Image::RowProgress& progress) {
  Vantor::Image::ImageRGBA image;
  targets.readPaint(image.pixels());
  Vantor::Image::saveImage(fileName, image, progress);
}

PaintTargets::Image readPaintImage(const char* fileName, int width, int height, uint8_t rgbAlpha) {
  using Vantor::Image::ImageRGB;
  using Vantor::Image::ImageRGBA;
  // The header is checked before anything is decoded: a map of another kind or
  // layout would put its colours on the wrong surface points, and its size claims
  // memory.
  const Vantor::Image::ImageHeader header = Vantor::Image::readImageHeader(fileName);
  if (header.channels != 3 && header.channels != 4) {
    Vantor::Errors::fatal(
        "PaintMap::load - %s is %s image; a paint map is an 8-bit RGB or RGBA PNG image", fileName,
        header.channels == 1 ? "an 8-bit grey" : "a grey and alpha");
  }
  if (header.width != width || header.height != height) {
    Vantor::Errors::fatal("PaintMap::load - %s is %d x %d, the paint map is %d x %d", fileName,
                          header.width, header.height, width, height);
  }
  Vantor::Memory::Pointer<Vantor::Image::Image> loaded = Vantor::Image::loadImage(fileName);
  const ImageRGBA* rgba = dynamic_cast<const ImageRGBA*>(loaded.raw());
  const ImageRGB* rgb = dynamic_cast<const ImageRGB*>(loaded.raw());
  if ((rgba == nullptr && rgb == nullptr) || loaded->w() != header.width ||
      loaded->h() != header.height) {
    Vantor::Errors::fatal("PaintMap::load - %s changed while it was read", fileName);
  }

  // RGB maps get the alpha asked for.
  PaintTargets::Image image;
  image.allocate(loaded->w(), loaded->h());
  for (int y = 0; y < loaded->h(); ++y) {
    for (int x = 0; x < loaded->w(); ++x) {
      if (rgba != nullptr) {
        image(x, y) = rgba->pixel(x, y);
      } else {
        const ImageRGB::Pixel& p = rgb->pixel(x, y);
        image(x, y) = Tuple4b(p[0], p[1], p[2], rgbAlpha);
      }
    }
  }
  return image;
}
