#pragma once
#include "vantor/Errors/Errors.h"

namespace Vantor {
namespace CgHelpers {

// Raised by the Cg shader wrappers and image-processing passes; a handler of
// Vantor::Errors::Fatal catches it too. Same 1024-character message buffer.
class CgException : public Errors::Fatal {
 public:
  explicit CgException(const char* message) : Errors::Fatal(message) {}
};

}  // namespace CgHelpers
}  // namespace Vantor
