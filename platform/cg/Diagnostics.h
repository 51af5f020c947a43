#pragma once
// The messages of one compilation. Each becomes one listing line
// "file(line) : error: text".
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cg/SourceLocation.h"

namespace Cg {

class Diagnostics {
 public:
  void error(const SourceLocation& where, const std::string& text);
  bool hasErrors() const { return !m_Lines.empty(); }
  // All messages, one per line, each ending with a newline; empty if none.
  std::string listing() const;
  const std::vector<std::string>& lines() const { return m_Lines; }

 private:
  std::vector<std::string> m_Lines;
};

// Thrown inside the compiler to abandon a compilation after the message was recorded
// (syntax errors, preprocessor errors); never leaves the compiler.
struct CompileAbort : std::exception {};

}  // namespace Cg
