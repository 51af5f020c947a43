#pragma once
// The Cg preprocessor: #define (object-like and function-like, with # and ##),
// #undef, #if/#ifdef/#ifndef/#elif/#else/#endif with defined(), #include "file"
// relative to the including file, #error, #pragma (ignored), #line (ignored).
// Works on tokens; every output token keeps the file and line it was written at
// (tokens of a macro expansion take the line of the macro's use). Hostile input stops
// with a message: #if blocks, #if expressions and macro expansions nest at most
// kMaxNesting deep, and the whole output holds at most 2^16 tokens.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/cg/Lexer.h"

namespace Cg {

// Reads the file at `path` into `text`; false if it cannot be read.
using FileReader = std::function<bool(const std::string& path, std::string& text)>;

struct Macro {
  bool functionLike = false;
  std::vector<std::string> params;
  std::vector<Token> body;
};

class Preprocessor {
 public:
  Preprocessor(Diagnostics& diagnostics, FileReader reader);

  // Defines NAME as `value` (tokens of that text), as the argument -DNAME=VALUE does.
  void define(const std::string& name, const std::string& value);

  // The preprocessed tokens of `text` (named `file`), ending with one End token.
  // Errors are recorded in the diagnostics and throw CompileAbort.
  std::vector<Token> run(const std::string& text, const std::string& file);

 private:
  struct Conditional {
    bool active;        // tokens inside are kept
    bool taken;         // some branch was already active
    bool parentActive;  // the enclosing block is active
    bool sawElse;
    SourceLocation loc;
  };

  void processFile(const std::string& text, const std::string& file, int depth,
                   std::vector<Token>& out);
  void directive(const std::vector<Token>& line, const std::string& file, int depth,
                 std::vector<Conditional>& conditionals, std::vector<Token>& out);
  void defineDirective(const std::vector<Token>& line);
  bool evaluateCondition(const std::vector<Token>& line, size_t first);
  std::vector<Token> expand(const std::vector<Token>& tokens, std::vector<std::string>& disabled);
  std::vector<Token> substitute(const Macro& macro, const std::vector<std::vector<Token>>& args,
                                const SourceLocation& use, std::vector<std::string>& disabled);
  [[noreturn]] void fail(const SourceLocation& where, const std::string& message);

  Diagnostics& m_Diagnostics;
  FileReader m_Reader;
  std::map<std::string, Macro> m_Macros;
  size_t m_Emitted = 0;      // tokens of the output so far
  int m_ExpansionDepth = 0;  // macros being expanded inside one another
  Token m_Outermost;         // the macro use that started the current expansion
};

}  // namespace Cg
