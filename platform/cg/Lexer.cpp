/*
 * Turns a source string into a token list in one forward pass. Each round of the main loop skips
 * whitespace and comments, noting whether a newline went by, then reads one token chosen by its
 * first character. The reading methods share the position and the line number, which is set back
 * only to report an open comment. The first error is reported and thrown, so no partial list comes
 * back.
 */
#include "platform/cg/Lexer.h"

#include <cctype>
#include <cstring>

namespace Cg {

namespace {

// The cast matters because the <cctype> functions are undefined for negative values, which a plain
// char above 127 can have.
bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Longest first, so "<<=" wins over "<<" and "<".
const char* const kPuncts[] = {
    "<<=", ">>=", "...", "++", "--", "<<", ">>", "<=", ">=", "==", "!=", "&&",
    "||",  "+=",  "-=",  "*=", "/=", "%=", "&=", "|=", "^=", "##", "::", "+",
    "-",   "*",   "/",   "%",  "<",  ">",  "=",  "!",  "~",  "&",  "|",  "^",
    "?",   ":",   ";",   ",",  ".",  "(",  ")",  "[",  "]",  "{",  "}",  "#"};

class Lexer {
 public:
  Lexer(const std::string& text, std::shared_ptr<const std::string> file, Diagnostics& diagnostics)
      : m_Text(text), m_File(std::move(file)), m_Diagnostics(diagnostics) {}

  std::vector<Token> run() {
    std::vector<Token> tokens;
    bool lineStart = true;
    for (;;) {
      bool space = skipSpace(lineStart);
      Token token;
      token.loc = SourceLocation{m_File, m_Line};
      token.startOfLine = lineStart;
      token.spaceBefore = space;
      lineStart = false;
      if (m_Pos >= m_Text.size()) {
        token.kind = TokenKind::End;
        // The end also counts as a line start, so a directive on a last line without a newline
        // still ends.
        token.startOfLine = true;
        tokens.push_back(token);
        return tokens;
      }
      lexOne(token);
      tokens.push_back(std::move(token));
    }
  }

 private:
  // Gives a null character past the end, which belongs to no token, so look-ahead needs no bounds
  // test of its own.
  char at(size_t i) const { return i < m_Text.size() ? m_Text[i] : '\0'; }

  [[noreturn]] void fail(const std::string& message) {
    m_Diagnostics.error(SourceLocation{m_File, m_Line}, message);
    throw CompileAbort();
  }

  // Skips blanks, comments and line joins; sets `lineStart` on a newline.
  bool skipSpace(bool& lineStart) {
    bool any = false;
    while (m_Pos < m_Text.size()) {
      char c = m_Text[m_Pos];
      if (c == '\n') {
        ++m_Line;
        ++m_Pos;
        lineStart = true;
        any = true;
      } else if (c == '\\' &&
                 (at(m_Pos + 1) == '\n' || (at(m_Pos + 1) == '\r' && at(m_Pos + 2) == '\n'))) {
        // The join counts as space but leaves lineStart alone, so the logical line goes on while
        // the line number rises.
        m_Pos += at(m_Pos + 1) == '\r' ? 3 : 2;
        ++m_Line;
        any = true;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++m_Pos;
        any = true;
      } else if (c == '/' && at(m_Pos + 1) == '/') {
        // Stops in front of the newline, which the next round handles and marks as a line start.
        while (m_Pos < m_Text.size() && m_Text[m_Pos] != '\n') {
          if (m_Text[m_Pos] == '\\' && at(m_Pos + 1) == '\n') {
            ++m_Line;
            ++m_Pos;
          }
          ++m_Pos;
        }
        any = true;
      } else if (c == '/' && at(m_Pos + 1) == '*') {
        int startLine = m_Line;
        m_Pos += 2;
        while (m_Pos < m_Text.size() && !(m_Text[m_Pos] == '*' && at(m_Pos + 1) == '/')) {
          // Newlines in a block comment are counted but do not set lineStart, so a directive may
          // run on after the comment.
          if (m_Text[m_Pos] == '\n') ++m_Line;
          ++m_Pos;
        }
        if (m_Pos >= m_Text.size()) {
          // Points the error at the line that opened the comment instead of the last line of the
          // text.
          m_Line = startLine;
          fail("unterminated comment");
        }
        m_Pos += 2;
        any = true;
      } else {
        break;
      }
    }
    return any;
  }

  void lexOne(Token& token) {
    size_t start = m_Pos;
    char c = m_Text[m_Pos];
    if (isIdentStart(c)) {
      while (isIdentChar(at(m_Pos))) ++m_Pos;
      token.kind = TokenKind::Identifier;
    } else if (isDigit(c) || (c == '.' && isDigit(at(m_Pos + 1)))) {
      lexNumber(token);
    } else if (c == '"') {
      ++m_Pos;
      while (m_Pos < m_Text.size() && m_Text[m_Pos] != '"' && m_Text[m_Pos] != '\n') ++m_Pos;
      // A string must end on its own line. A backslash has no special meaning in it, and the token
      // text keeps both quotes.
      if (at(m_Pos) != '"') fail("unterminated string");
      ++m_Pos;
      token.kind = TokenKind::String;
    } else {
      for (const char* p : kPuncts) {
        size_t n = std::strlen(p);
        if (m_Text.compare(m_Pos, n, p) == 0) {
          m_Pos += n;
          token.kind = TokenKind::Punct;
          break;
        }
      }
      if (m_Pos == start) {
        std::string shown = std::isprint(static_cast<unsigned char>(c))
                                ? std::string(1, c)
                                : "\\x" + std::to_string(static_cast<unsigned char>(c));
        fail("unexpected character '" + shown + "'");
      }
    }
    token.text = m_Text.substr(start, m_Pos - start);
  }

  // Decimal, hexadecimal and floating literals; suffixes f, h, x (float) and u, l
  // (integer) are kept in the text and dropped by the parser.
  void lexNumber(Token& token) {
    token.kind = TokenKind::Integer;
    if (m_Text[m_Pos] == '0' && (at(m_Pos + 1) == 'x' || at(m_Pos + 1) == 'X')) {
      m_Pos += 2;
      while (std::isxdigit(static_cast<unsigned char>(at(m_Pos)))) ++m_Pos;
    } else {
      while (isDigit(at(m_Pos))) ++m_Pos;
      if (at(m_Pos) == '.') {
        token.kind = TokenKind::Float;
        ++m_Pos;
        while (isDigit(at(m_Pos))) ++m_Pos;
      }
      // The exponent is taken only when a digit follows, with or without a sign: 2e-3 is a float,
      // while 2e leaves the e behind and ends as a malformed number.
      if ((at(m_Pos) == 'e' || at(m_Pos) == 'E') &&
          (isDigit(at(m_Pos + 1)) ||
           ((at(m_Pos + 1) == '+' || at(m_Pos + 1) == '-') && isDigit(at(m_Pos + 2))))) {
        token.kind = TokenKind::Float;
        m_Pos += 2;
        while (isDigit(at(m_Pos))) ++m_Pos;
      }
    }
    char s = at(m_Pos);
    // A suffix alone makes a float, so 3h is Float while 3u stays Integer. In 0x1f the f has
    // already been taken as a digit.
    if (s == 'f' || s == 'F' || s == 'h' || s == 'H' || s == 'x' || s == 'X') {
      token.kind = TokenKind::Float;
      ++m_Pos;
    } else {
      while (at(m_Pos) == 'u' || at(m_Pos) == 'U' || at(m_Pos) == 'l' || at(m_Pos) == 'L') ++m_Pos;
    }
    if (isIdentChar(at(m_Pos))) fail("malformed number");
  }

  const std::string& m_Text;
  std::shared_ptr<const std::string> m_File;
  Diagnostics& m_Diagnostics;
  size_t m_Pos = 0;
  int m_Line = 1;
};

}  // namespace

std::vector<Token> tokenize(const std::string& text, std::shared_ptr<const std::string> file,
                            Diagnostics& diagnostics) {
  return Lexer(text, std::move(file), diagnostics).run();
}

}  // namespace Cg
