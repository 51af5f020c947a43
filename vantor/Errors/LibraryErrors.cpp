/*
 * Formats errors for two libraries: one helper prints and hands the text back, the other throws.
 */
#include "vantor/Errors/LibraryErrors.h"

#include <cstdio>

char* brindleError(char (&buffer)[CBrindleException::kMessageSize], const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The array reference keeps sizeof at 512; a pointer parameter would yield the pointer's size.
  Vantor::Errors::formatMessage(buffer, sizeof buffer, format, args);
  va_end(args);
  std::fprintf(stderr, "[ERROR] %s\n", buffer);
  return buffer;
}

void corbelError(const char* format, ...) {
  char buffer[CCorbelException::kMessageSize];
  va_list args;
  va_start(args, format);
  Vantor::Errors::formatMessage(buffer, sizeof buffer, format, args);
  va_end(args);
  throw CCorbelException(buffer);
}
