/*
 * Splits paths by searching backwards for '/' and '.', as plain text and without touching the
 * disk.
 */
#include "app/commands/FileNames.h"

namespace {

// The position of the '.' of the file name's extension, or npos.
size_t extensionDot(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a folder: in "v1.2/mesh" it starts no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return std::string::npos;
  }
  return dot;
}

}  // namespace

std::string baseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string withoutExtension(const std::string& path) {
  const size_t dot = extensionDot(path);
  return dot == std::string::npos ? path : path.substr(0, dot);
}
