#pragma once
// The PNG plugin: 8-bit grey, RGB and RGBA images through libpng, registered under
// "png" by a static object of this file's library.

#include <cstdint>
#include <vector>

#include "vantor/Image/ImageFormat.h"

namespace Vantor {
namespace Image {

// The bytes of `image` (ImageRGBA, ImageRGB or ImageL8) as a PNG file, as save writes
// it, for files that embed an image. Throws Fatal "encodePng - PNG plugin only supports
// RGB, RGBA, L8 images" for other kinds and "encodePng - <libpng's reason>" for an
// error libpng reports.
std::vector<uint8_t> encodePng(const Image& image);

class ImageFormat_PNG : public ImageFormat_plugin {
 public:
  // Registers this object with the manager.
  ImageFormat_PNG();

  // Writes an ImageRGBA, ImageRGB or ImageL8 (colour type 6, 2 or 0, 8 bits, rows top
  // first) through a ReplacingFile: the old file stays as it was unless the whole new
  // one was written. Throws Fatal "ImageFormat_PNG::save - PNG plugin only supports
  // RGB, RGBA, L8 images (while saving '<name>')" for other kinds, "Unable to save
  // <name> (<the system's reason>)" when the file cannot be made or written completely
  // (a write that libpng reports failing also carries the system's reason), and a Fatal naming
  // the file for an error libpng reports.
  void save(const char* fileName, const Image& image, const RowProgress& progress,
            const ImageText& text) override;

  // Reads an 8-bit grey, RGB or RGBA PNG (no conversion is requested). Throws Fatal:
  // "ImageFormat_PNG::load - cannot open <name>", "... - corrupted PNG file (<name>)"
  // for a zero size, "... - unsupported bit depth (<d> bit in <name>)", "... - palette
  // not supported (<name>)", "... - unsupported number of components (<n> components in
  // <name>)", and "... - damaged PNG file (<name>: <libpng's reason>)" for any fault
  // libpng finds in the stream. The file is closed and nothing is kept when it throws.
  Image* load(const char* fileName) override;

  // The size and channels of the header of `fileName`, with load's errors for a file
  // that cannot be opened or a damaged header; no row is decoded.
  ImageHeader header(const char* fileName) override;

  const char* signature() const override { return "png"; }
};

}  // namespace Image
}  // namespace Vantor
