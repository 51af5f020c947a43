#include "vantor/Errors/Errors.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Vantor {
namespace Errors {

Fatal::Fatal(const char* message) { std::snprintf(m_Message, sizeof m_Message, "%s", message); }

void fatal(const char* format, ...) {
  char buffer[Fatal::kMessageSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  throw Fatal(buffer);
}

void assertFailed(const char* expression, const char* file, int line) {
  std::fprintf(stderr, "**ASSERT FAILED** %s, file %s, line %d\n", expression, file, line);
  // Keep what was already reported on standard output (timer lines) in front of us.
  std::fflush(nullptr);
  std::_Exit(-1);
}

void throwAssertFailed(const char* expression, const char* file, int line) {
  fatal("**ASSERT FAILED** %s, file %s, line %d", expression, file, line);
}

void rethrowWithCaller(const Fatal& caught, const char* file, int line) {
  fatal("%s\n  [caller] file %s, line %d", caught.m_Message, file, line);
}

}  // namespace Errors
}  // namespace Vantor
