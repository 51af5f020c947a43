#pragma once
// The precedence of the binary operators shared by expressions and #if conditions.

#include <string>

namespace Cg {

// 0 for "||" up to 9 for "*", "/" and "%" (binding tighter); -1 for any other text.
inline int binaryPrecedence(const std::string& op) {
  static const char* const kLevels[][4] = {
      {"||"},       {"&&"},     {"|"},          {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="},
      {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"}};
  for (int i = 0; i < 10; ++i)
    for (const char* o : kLevels[i])
      if (o != nullptr && op == o) return i;
  return -1;
}

}  // namespace Cg
