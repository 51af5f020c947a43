/*
 * Formats compile messages as text lines and joins them into a listing.
 */
#include "platform/cg/Diagnostics.h"

namespace Cg {

const std::string& SourceLocation::fileName() const {
  // Static, because a reference to it is returned and must outlive the call.
  static const std::string kNone = "memory";
  return file ? *file : kNone;
}

void Diagnostics::error(const SourceLocation& where, const std::string& text) {
  m_Lines.push_back(where.fileName() + "(" + std::to_string(where.line) + ") : error: " + text);
}

std::string Diagnostics::listing() const {
  std::string out;
  for (const std::string& line : m_Lines) out += line + "\n";
  return out;
}

}  // namespace Cg
