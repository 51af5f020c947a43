/*
 * Turns a texture name into a native path in one shared buffer, then picks the reader class from
 * the path's last four characters.
 */
#include "textures/TextureFiles.h"

#include <strings.h>

#include <cstring>

#include "textures/CTexturePPM.h"
#include "textures/CTextureTGA.h"
#include "vantor/Errors/LibraryErrors.h"

namespace {

constexpr int kPathSize = 1024;
constexpr char kSeparator = '/';

char s_Path[kPathSize];

}  // namespace

const char* OSAdapter(const char* name) {
  const size_t length = std::strlen(name);
  if (length >= kPathSize) corbelError("OSAdapter::String too long");
  // Runs up to and including length, so the terminating NUL is copied too.
  for (size_t i = 0; i <= length; ++i) {
    s_Path[i] = name[i] == '/' || name[i] == '\\' ? kSeparator : name[i];
  }
  return s_Path;
}

std::unique_ptr<CTexture> loadTexture(const char* name) {
  const char* path = OSAdapter(name);
  const size_t length = std::strlen(path);
  const char* extension = length >= 4 ? path + length - 4 : "";
  // The texture copies the path into its own name field, so a later OSAdapter() call does not
  // change it.
  if (strcasecmp(extension, ".tga") == 0) return std::make_unique<CTextureTGA>(path);
  if (strcasecmp(extension, ".ppm") == 0) return std::make_unique<CTexturePPM>(path);
  corbelError("(load) Unknown file type (%s)", name);
}
