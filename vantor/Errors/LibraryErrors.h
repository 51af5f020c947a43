#pragma once
// The exceptions of the octree library (CBrindleException), the texture library
// (CCorbelException) and the core library (CCoreException), with their helpers.
// Like Vantor::Errors::Fatal each holds only its message, cut to 511 characters.

#include "vantor/Errors/Errors.h"

class CBrindleException : public Vantor::Errors::MessageText<512> {
 public:
  using MessageText::MessageText;
};

class CCorbelException : public Vantor::Errors::MessageText<512> {
 public:
  using MessageText::MessageText;
};

// Nothing in Quiltmap raises it; the top level still catches it.
class CCoreException : public Vantor::Errors::MessageText<512> {
 public:
  using MessageText::MessageText;
};

// Octree-library error: formats into `buffer` (512 characters, owned by the caller),
// writes "[ERROR] <message>\n" on standard error and returns `buffer`, which the
// caller throws as CBrindleException(buffer).
char* brindleError(char (&buffer)[CBrindleException::kMessageSize], const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Texture-library error: formats into a 512-character buffer and throws it as
// CCorbelException; prints nothing.
[[noreturn]] void corbelError(const char* format, ...) __attribute__((format(printf, 1, 2)));
