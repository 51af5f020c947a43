#pragma once
// Where a token or syntax node came from: the Cg file (as given, or "memory" for a
// source text) and its 1-based line.
#include <memory>
#include <string>

namespace Cg {

struct SourceLocation {
  std::shared_ptr<const std::string> file;
  int line = 0;

  const std::string& fileName() const;
};

}  // namespace Cg
