#include "vantor/CppHelpers/Format.h"

#include <cstdarg>
#include <cstdio>

#include "vantor/Errors/Errors.h"

namespace Vantor {
namespace CppHelpers {

const char* format(const char* fmt, ...) {
  static char s_Buffer[4096];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(s_Buffer, sizeof s_Buffer, fmt, args);
  va_end(args);
  return s_Buffer;
}

std::string loadFileIntoString(const char* fileName) {
  std::FILE* f = std::fopen(fileName, "r");
  if (f == nullptr) Errors::fatal("[loadFileIntoString] - file '%s' not found", fileName);
  std::string text;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
  // A folder or an unreadable file opens but cannot be read: no empty text for it.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) Errors::fatal("[loadFileIntoString] - file '%s' could not be read", fileName);
  return text;
}

}  // namespace CppHelpers
}  // namespace Vantor
