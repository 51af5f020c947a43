/*
 * Turns printf-style failures into a thrown Fatal or an immediate process end; throwAssertFailed
 * and rethrowWithCaller go through fatal, whose buffer size cuts their messages.
 */
#include "vantor/Errors/Errors.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Vantor {
namespace Errors {

// Passing the message through %s keeps percent signs in it as text; size 4 turns "abcdef" into
// "abc".
void copyMessage(char* buffer, size_t size, const char* message) {
  std::snprintf(buffer, size, "%s", message);
}

void formatMessage(char* buffer, size_t size, const char* format, va_list args) {
  std::vsnprintf(buffer, size, format, args);
}

void fatal(const char* format, ...) {
  char buffer[Fatal::kMessageSize];
  va_list args;
  va_start(args, format);
  formatMessage(buffer, sizeof buffer, format, args);
  va_end(args);
  throw Fatal(buffer);
}

void assertFailed(const char* expression, const char* file, int line) {
  std::fprintf(stderr, "**ASSERT FAILED** %s, file %s, line %d\n", expression, file, line);
  // Keep what was already reported on standard output (timer lines) in front of us.
  std::fflush(nullptr);
  // Does not itself promise to flush stdio, hence the flush before it.
  std::_Exit(-1);
}

void throwAssertFailed(const char* expression, const char* file, int line) {
  fatal("**ASSERT FAILED** %s, file %s, line %d", expression, file, line);
}

void rethrowWithCaller(const Fatal& caught, const char* file, int line) {
  // A caught text of 1010 characters leaves 13 for the added line.
  fatal("%s\n  [caller] file %s, line %d", caught.m_Message, file, line);
}

}  // namespace Errors
}  // namespace Vantor
