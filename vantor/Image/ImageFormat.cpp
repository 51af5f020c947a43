/*
 * Maps the text after a file name's last dot to a registered plugin, which then does the whole
 * load, header read or save. Plugins enter the table through registerImageFormat, which must
 * happen before their extension is looked up. Registration and lookup share one map without a
 * lock.
 */
#include "vantor/Image/ImageFormat.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace Vantor {
namespace Image {

namespace {

// The text after the last '.' of `fileName`; Fatal when there is none.
const char* extensionOf(const char* fileName) {
  // The search spans the whole path: "shots.v2/frame" yields "v2/frame", and "frame." yields an
  // empty extension.
  const char* dot = std::strrchr(fileName, '.');
  if (dot == nullptr) {
    Errors::fatal("Image - Cannot determine file type ('%s'), file %s, line %d", fileName, __FILE__,
                  __LINE__);
  }
  return dot + 1;
}

}  // namespace

ImageFormatManager& ImageFormatManager::instance() {
  // Built at the first call, so static plugins can register whatever the initialization order.
  static ImageFormatManager* manager = new ImageFormatManager();
  return *manager;
}

void ImageFormatManager::registerPlugin(ImageFormat_plugin* plugin) {
  m_Plugins.emplace(plugin->signature(), plugin);
}

ImageFormat_plugin& ImageFormatManager::plugin(const char* extension) const {
  std::string key(extension);
  // The cast matters because tolower is undefined for negative char values other than EOF.
  for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
  const auto it = m_Plugins.find(key);
  if (it == m_Plugins.end()) {
    Errors::fatal(
        "ImageFormatManager - Cannot find any plugin for '%s' (unknown format), file "
        "%s, line %d",
        extension, __FILE__, __LINE__);
  }
  return *it->second;
}

void registerImageFormat(ImageFormat_plugin* plugin) {
  // An exception escaping a static plugin's constructor would terminate the program.
  try {
    ImageFormatManager::instance().registerPlugin(plugin);
  } catch (const Errors::Fatal& e) {
    std::fprintf(stderr, "%s\n", e.message());
  }
}

Memory::Pointer<Image> loadImage(const char* fileName) {
  ImageFormat_plugin& format = ImageFormatManager::instance().plugin(extensionOf(fileName));
  // The returned pointer takes over the new image that load hands its caller.
  return Memory::Pointer<Image>(format.load(fileName));
}

ImageHeader readImageHeader(const char* fileName) {
  return ImageFormatManager::instance().plugin(extensionOf(fileName)).header(fileName);
}

void saveImage(const char* fileName, const Image& image, const RowProgress& progress,
               const ImageText& text) {
  ImageFormatManager::instance()
      .plugin(extensionOf(fileName))
      .save(fileName, image, progress, text);
}

}  // namespace Image
}  // namespace Vantor
