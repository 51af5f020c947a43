#pragma once
// The nesting limit of the front end: parentheses, operators, statements, #if blocks and
// macro expansions nested deeper than kMaxNesting are refused before the recursion that
// follows them can exhaust the stack. Real programs stay far below it.
#include <string>

namespace Cg {

constexpr int kMaxNesting = 256;

// Counts `levels` levels in `depth` (owned by the caller), and those added later,
// while the guard lives.
class NestingGuard {
 public:
  explicit NestingGuard(int& depth, int levels = 1) : m_Depth(depth), m_Levels(levels) {
    m_Depth += levels;
  }
  ~NestingGuard() { m_Depth -= m_Levels; }
  // One more level, as each operator of a chain (a + b + c ...) makes the tree deeper.
  void addLevel() {
    ++m_Depth;
    ++m_Levels;
  }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

  bool tooDeep() const { return m_Depth > kMaxNesting; }

 private:
  int& m_Depth;
  int m_Levels;
};

// The message for nesting past the limit: "<what> nested more than 256 levels deep".
inline std::string nestingMessage(const std::string& what) {
  return what + " nested more than " + std::to_string(kMaxNesting) + " levels deep";
}

}  // namespace Cg
