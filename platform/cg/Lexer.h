#pragma once
// Splits Cg source text into tokens. Comments and whitespace vanish; a backslash
// before a newline joins lines (the tokens after it keep their physical line).
// The first token of every logical line is marked, so the preprocessor can find
// directives and their ends.
#include <memory>
#include <string>
#include <vector>

#include "platform/cg/Diagnostics.h"

namespace Cg {

enum class TokenKind { Identifier, Integer, Float, String, Punct, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;
  SourceLocation loc;
  bool startOfLine = false;
  bool spaceBefore = false;
};

// Tokens of `text`; `file` names it in locations. Ends with one End token. A
// character that starts no token, or an unterminated comment or string, is reported
// to `diagnostics` and throws CompileAbort.
std::vector<Token> tokenize(const std::string& text, std::shared_ptr<const std::string> file,
                            Diagnostics& diagnostics);

}  // namespace Cg
