#include "app/commands/FileNames.h"

#include <cctype>

namespace {

// The position of the '.' of the file name's extension, or npos.
size_t extensionDot(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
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

std::string lowerExtension(const std::string& path) {
  const size_t dot = extensionDot(path);
  std::string extension;
  if (dot == std::string::npos) return extension;
  for (size_t i = dot + 1; i < path.size(); ++i)
    extension += char(std::tolower(static_cast<unsigned char>(path[i])));
  return extension;
}
