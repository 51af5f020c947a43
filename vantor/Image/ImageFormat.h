#pragma once
// Reading and writing images through format plugins chosen by file extension. Each
// plugin is a static object that registers itself with the one ImageFormatManager.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "vantor/Errors/Errors.h"
#include "vantor/Image/Image.h"
#include "vantor/Memory/Pointer.h"

namespace Vantor {
namespace Image {

// Text an image file carries beside its pixels: keys and values, in file order.
using ImageText = std::vector<std::pair<std::string, std::string>>;

// What the header of an image file says, before any pixel is decoded.
struct ImageHeader {
  int width, height;
  int channels;         // 1 grey, 3 RGB, 4 RGBA (2: grey with alpha)
  ImageText text = {};  // the text before the pixels (PNG tEXt chunks)
};

// Told how far a save has come: rows written of all rows, now and then and at the end.
using RowProgress = std::function<void(int written, int rows)>;

class ImageFormat_plugin {
 public:
  // Reads only the header of `fileName`; throws Fatal as load does for a file that
  // cannot be opened or whose header is damaged.
  virtual ImageHeader header(const char* fileName) = 0;
  // Writes `image` and `text` (where the format holds text) to `fileName`, telling
  // `progress` (may be empty) how far it came; throws Vantor::Errors::Fatal naming the
  // file.
  virtual void save(const char* fileName, const Image& image, const RowProgress& progress,
                    const ImageText& text) = 0;
  // Reads `fileName` into a new image the caller owns (never null); throws Fatal.
  virtual Image* load(const char* fileName) = 0;
  // The lower-case file extension served, without the dot.
  virtual const char* signature() const = 0;
  virtual ~ImageFormat_plugin() = default;
};

// The plugins by extension; created on first use, never destroyed, plugins not owned.
class ImageFormatManager {
 public:
  static ImageFormatManager& instance();

  // Registers `plugin` (not null, outliving the manager) under its signature; an
  // extension already taken keeps its first plugin.
  void registerPlugin(ImageFormat_plugin* plugin);
  // The plugin of `extension`, compared lower-cased. Throws Fatal "ImageFormatManager -
  // Cannot find any plugin for '<extension as given>' (unknown format), file .., line ..".
  ImageFormat_plugin& plugin(const char* extension) const;

 private:
  std::map<std::string, ImageFormat_plugin*> m_Plugins;
};

// What a plugin's constructor calls: registers `plugin`; a Fatal on the way is written
// to standard error with a newline and swallowed.
void registerImageFormat(ImageFormat_plugin* plugin);

// Reads `fileName` through the plugin of its extension, the text after the last '.'
// anywhere in the name. Throws Fatal "Image - Cannot determine file type ('<name>'),
// file .., line .." without a '.', and the plugin's and the manager's Fatal errors.
Memory::Pointer<Image> loadImage(const char* fileName);

// The header of `fileName` through the plugin of its extension (same rule and errors
// as loadImage): what a caller checks before it decodes a file it did not make.
ImageHeader readImageHeader(const char* fileName);

// Writes `image` (and `text`) through the plugin of the extension of `fileName` (same
// rule and errors as loadImage), telling `progress` (may be empty) how far it came.
void saveImage(const char* fileName, const Image& image, const RowProgress& progress = {},
               const ImageText& text = {});

// loadImage for an expected kind (ImageRGB, ImageRGBA, ImageL8): another kind in the
// file throws Fatal "loadImage<> - Image format mismatch! (<name>)".
template <class T>
Memory::Pointer<T> loadImage(const char* fileName) {
  Memory::Pointer<Image> any = loadImage(fileName);
  T* typed = dynamic_cast<T*>(any.raw());
  if (typed == nullptr) Errors::fatal("loadImage<> - Image format mismatch! (%s)", fileName);
  // Hand the one share over to a pointer of the expected type.
  Memory::Pointer<T> result(new T(std::move(*typed)));
  return result;
}

}  // namespace Image
}  // namespace Vantor
