#include "vantor/Errors/LibraryErrors.h"

#include <cstdarg>
#include <cstdio>

CBrindleException::CBrindleException(const char* message) {
  std::snprintf(m_Message, sizeof m_Message, "%s", message);
}

CCorbelException::CCorbelException(const char* message) {
  std::snprintf(m_Message, sizeof m_Message, "%s", message);
}

CCoreException::CCoreException(const char* message) {
  std::snprintf(m_Message, sizeof m_Message, "%s", message);
}

char* brindleError(char (&buffer)[CBrindleException::kMessageSize], const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  std::fprintf(stderr, "[ERROR] %s\n", buffer);
  return buffer;
}

void corbelError(const char* format, ...) {
  char buffer[CCorbelException::kMessageSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  throw CCorbelException(buffer);
}
