/*
 * Turns shader source text into one flat token list, with directives obeyed and macros expanded.
 * run() tokenizes the main file and processFile() collects ordinary tokens, expanding them just
 * before each directive and at the end of the file. An #include calls processFile() again with the
 * same output vector, and all files share one macro table. #if and #elif first replace defined,
 * then expand macros and evaluate what is left as an integer expression. Every error goes through
 * a fail() that records it and throws CompileAbort, so no partial result is returned.
 */
#include "platform/cg/Preprocessor.h"

#include <algorithm>
#include <cstdlib>

#include "platform/cg/BinaryOperators.h"
#include "platform/cg/Nesting.h"

namespace Cg {

namespace {

// The main file has depth 0 and an include is refused once depth + 1 reaches 32, so at most 31
// includes can be open inside it. This is what stops a file that includes itself.
constexpr int kMaxIncludeDepth = 32;
// The whole preprocessed text is limited to this many tokens, so that macros that
// double their text cannot exhaust the memory or the time (the largest program of the
// system has under a thousand).
constexpr size_t kMaxOutputTokens = size_t(1) << 16;

// Keeps the trailing slash so that a relative name can simply be appended: "a/b.cg" gives "a/",
// and "b.cg" gives an empty string. Backslashes count as separators too.
std::string directoryOf(const std::string& file) {
  size_t slash = file.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// Evaluates the integer expression of #if / #elif (tokens already expanded).
class ConditionEvaluator {
 public:
  // Holds a reference to the tokens, so the vector must outlive the evaluator. Errors are reported
  // at the one location passed in, not at the token that caused them.
  ConditionEvaluator(const std::vector<Token>& tokens, Diagnostics& diagnostics,
                     const SourceLocation& loc)
      : m_Tokens(tokens), m_Diagnostics(diagnostics), m_Loc(loc) {}

  long long run() {
    long long value = conditional();
    // A complete expression must use up all tokens; "1 2" stops after the 1 and fails here.
    if (m_Pos < m_Tokens.size())
      fail("unexpected '" + m_Tokens[m_Pos].text + "' in #if expression");
    return value;
  }

 private:
  // Being noreturn lets unary() end in a call of fail() without a return value.
  [[noreturn]] void fail(const std::string& message) {
    m_Diagnostics.error(m_Loc, message);
    throw CompileAbort();
  }
  bool accept(const char* p) {
    if (m_Pos < m_Tokens.size() && m_Tokens[m_Pos].kind == TokenKind::Punct &&
        m_Tokens[m_Pos].text == p) {
      ++m_Pos;
      return true;
    }
    return false;
  }
  // The recursion for both branches makes ?: group to the right. Both are parsed whatever the
  // condition is, because m_Pos has to move past the unused one as well.
  long long conditional() {
    NestingGuard nested(m_Depth);
    if (nested.tooDeep()) fail(nestingMessage("#if expression"));
    long long c = binary(0);
    if (accept("?")) {
      long long a = conditional();
      if (!accept(":")) fail("missing ':' in #if expression");
      long long b = conditional();
      return c ? a : b;
    }
    return c;
  }
  // Precedence climbing: takes only operators of at least minLevel and leaves the others to the
  // caller. The right side is read with level + 1, so equal operators group to the left: 10 - 4 -
  // 3 becomes (10 - 4) - 3 = 3. In 1 + 2 * 3 the right side of + also takes the tighter *, giving
  // 7.
  long long binary(int minLevel) {
    long long left = unary();
    for (;;) {
      if (m_Pos >= m_Tokens.size() || m_Tokens[m_Pos].kind != TokenKind::Punct) return left;
      std::string op = m_Tokens[m_Pos].text;
      int level = binaryPrecedence(op);
      if (level < minLevel || level < 0) return left;
      ++m_Pos;
      long long right = binary(level + 1);
      left = apply(op, left, right);
    }
  }
  long long apply(const std::string& op, long long a, long long b) {
    if (op == "||") return a || b;
    if (op == "&&") return a && b;
    if (op == "|") return a | b;
    if (op == "^") return a ^ b;
    if (op == "&") return a & b;
    if (op == "==") return a == b;
    if (op == "!=") return a != b;
    if (op == "<") return a < b;
    if (op == ">") return a > b;
    if (op == "<=") return a <= b;
    if (op == ">=") return a >= b;
    // Shifting by a negative count or by the full width is undefined in C++, so counts outside 0
    // to 62 give 0; 1 << 63 is 0 here.
    if (op == "<<") return (b < 0 || b > 62) ? 0 : a << b;
    if (op == ">>") return (b < 0 || b > 62) ? 0 : a >> b;
    if (op == "+") return a + b;
    if (op == "-") return a - b;
    if (op == "*") return a * b;
    // Whatever gets this far is treated as / or %. An operator added to binaryPrecedence() needs
    // its own case above, or it would be computed as a remainder.
    if (b == 0) fail("division by zero in #if expression");
    return op == "/" ? a / b : a % b;
  }
  // Prefix operators recurse into unary(), not binary(), so they bind tighter than any binary
  // operator: -1 + 2 is 1. A parenthesis starts again at conditional(), which allows ?: inside it.
  long long unary() {
    NestingGuard nested(m_Depth);
    if (nested.tooDeep()) fail(nestingMessage("#if expression"));
    if (accept("!")) return !unary();
    if (accept("-")) return -unary();
    if (accept("+")) return unary();
    if (accept("~")) return ~unary();
    if (accept("(")) {
      long long v = conditional();
      if (!accept(")")) fail("missing ')' in #if expression");
      return v;
    }
    if (m_Pos >= m_Tokens.size()) fail("#if expression ends too early");
    const Token& t = m_Tokens[m_Pos++];
    // Base 0 lets the prefix choose the radix: 0x10 is 16 and 010 is 8.
    if (t.kind == TokenKind::Integer) return std::strtoll(t.text.c_str(), nullptr, 0);
    // Macros are already expanded, so a name still present is undefined, disabled, or a
    // function-like macro without a call; it counts as 0.
    if (t.kind == TokenKind::Identifier) return 0;
    fail("'" + t.text + "' is not allowed in #if expression");
  }

  const std::vector<Token>& m_Tokens;
  Diagnostics& m_Diagnostics;
  SourceLocation m_Loc;
  size_t m_Pos = 0;
  // Shared by conditional() and unary(), the two functions through which nested input recurses, so
  // parentheses, chains of prefix operators and nested ?: draw on one limit.
  int m_Depth = 0;
};

}  // namespace

// An empty reader is accepted; each active #include then fails as a file that cannot be opened.
Preprocessor::Preprocessor(Diagnostics& diagnostics, FileReader reader)
    : m_Diagnostics(diagnostics), m_Reader(std::move(reader)) {}

void Preprocessor::fail(const SourceLocation& where, const std::string& message) {
  m_Diagnostics.error(where, message);
  throw CompileAbort();
}

// Defines a macro from outside the source text, replacing one of the same name. Its tokens carry
// "command line" as their file name.
void Preprocessor::define(const std::string& name, const std::string& value) {
  auto file = std::make_shared<const std::string>("command line");
  std::vector<Token> body = tokenize(value, file, m_Diagnostics);
  // Drops the End token that tokenize() appends; left in the body, it would be copied into the
  // output at every use.
  body.pop_back();
  Macro macro;
  macro.body = std::move(body);
  m_Macros[name] = std::move(macro);
}

std::vector<Token> Preprocessor::run(const std::string& text, const std::string& file) {
  std::vector<Token> out;
  // The End tokens of the main file and of included files are not copied to out, so the one added
  // below is the only end marker. It takes the location of the last token, which gives errors at
  // the end of input a place to point to.
  processFile(text, file, 0, out);
  Token end;
  end.kind = TokenKind::End;
  end.loc =
      out.empty() ? SourceLocation{std::make_shared<const std::string>(file), 1} : out.back().loc;
  out.push_back(end);
  return out;
}

void Preprocessor::processFile(const std::string& text, const std::string& file, int depth,
                               std::vector<Token>& out) {
  std::vector<Token> tokens =
      tokenize(text, std::make_shared<const std::string>(file), m_Diagnostics);
  // Local to this call, so an #if must be closed in the file that opened it, and an included file
  // cannot close a block of its includer.
  std::vector<Conditional> conditionals;
  std::vector<Token> run;
  // Expands the collected text with the macros defined at this moment. Since run holds all lines
  // since the last directive, a macro call may span several lines. m_Emitted is updated afterwards
  // because expand() adds it to its own partial output when checking the token limit.
  auto flush = [&]() {
    std::vector<std::string> disabled;
    std::vector<Token> expanded = expand(run, disabled);
    out.insert(out.end(), expanded.begin(), expanded.end());
    m_Emitted = out.size();
    run.clear();
  };
  size_t i = 0;
  while (tokens[i].kind != TokenKind::End) {
    const Token& t = tokens[i];
    if (t.startOfLine && t.kind == TokenKind::Punct && t.text == "#") {
      // A directive runs to the next logical line.
      std::vector<Token> line;
      // Only startOfLine ends this loop, so it relies on the End token having that flag when a
      // directive is on the last line.
      for (++i; !tokens[i].startOfLine; ++i) line.push_back(tokens[i]);
      line.insert(line.begin(), t);
      // Must come before directive(): the text above a #define or #undef has to be expanded with
      // the old macros, and the text above an #include has to precede the included tokens.
      flush();
      directive(line, file, depth, conditionals, out);
      continue;
    }
    if (conditionals.empty() || conditionals.back().active) run.push_back(t);
    ++i;
  }
  flush();
  if (!conditionals.empty()) fail(conditionals.back().loc, "#if without #endif");
}

// line[0] is the '#', line[1] the directive name, and its operands start at line[2].
void Preprocessor::directive(const std::vector<Token>& line, const std::string& file, int depth,
                             std::vector<Conditional>& conditionals, std::vector<Token>& out) {
  if (line.size() < 2) return;  // the null directive
  const Token& name = line[1];
  const SourceLocation& loc = name.loc;
  bool active = conditionals.empty() || conditionals.back().active;
  const std::string& d = name.text;

  // Conditionals are followed even inside inactive blocks.
  if (d == "if" || d == "ifdef" || d == "ifndef") {
    // In an inactive block the condition is not even looked at, so it may be malformed. An entry
    // is still pushed, with all its flags false, so that the matching #endif has something to pop.
    bool value = false;
    if (active) {
      if (d == "if") {
        value = evaluateCondition(line, 2);
      } else {
        if (line.size() < 3 || line[2].kind != TokenKind::Identifier)
          fail(loc, "#" + d + " needs a macro name");
        value = m_Macros.count(line[2].text) != 0;
        if (d == "ifndef") value = !value;
      }
    }
    if (conditionals.size() >= static_cast<size_t>(kMaxNesting))
      fail(loc, nestingMessage("#if blocks"));
    conditionals.push_back(Conditional{active && value, active && value, active, false, loc});
    return;
  }
  if (d == "elif" || d == "else" || d == "endif") {
    if (conditionals.empty()) fail(loc, "#" + d + " without #if");
    Conditional& c = conditionals.back();
    if (d == "endif") {
      conditionals.pop_back();
      return;
    }
    if (c.sawElse) fail(loc, "#" + d + " after #else");
    if (d == "else") {
      c.sawElse = true;
      // taken remembers whether an earlier branch was used, so at most one branch of a chain
      // becomes active.
      c.active = c.parentActive && !c.taken;
    } else {
      // The order of the tests matters: after #if 1, or inside an inactive block, the #elif
      // expression is not evaluated and its errors are not reported.
      c.active = c.parentActive && !c.taken && evaluateCondition(line, 2);
    }
    c.taken = c.taken || c.active;
    return;
  }
  // Everything below has an effect or can fail, so skipped blocks may contain #error, missing
  // includes and unknown directives.
  if (!active) return;

  if (d == "define") {
    defineDirective(line);
  } else if (d == "undef") {
    if (line.size() < 3 || line[2].kind != TokenKind::Identifier)
      fail(loc, "#undef needs a macro name");
    m_Macros.erase(line[2].text);
  } else if (d == "include") {
    if (line.size() < 3 || line[2].kind != TokenKind::String)
      fail(loc, "#include needs a \"file\" name");
    if (depth + 1 >= kMaxIncludeDepth) fail(loc, "#include nested too deeply");
    // The text of a String token includes its quotes, which are cut off here.
    std::string target = line[2].text.substr(1, line[2].text.size() - 2);
    // Names are relative to the directory of the including file, not of the main file: "c.h"
    // included from "a/b.cg" is read as "a/c.h". A leading '/' leaves the name as it is.
    std::string path = (!target.empty() && target[0] == '/') ? target : directoryOf(file) + target;
    std::string text;
    if (!m_Reader || !m_Reader(path, text)) fail(loc, "cannot open include file '" + path + "'");
    processFile(text, path, depth + 1, out);
  } else if (d == "error") {
    std::string message;
    for (size_t i = 2; i < line.size(); ++i) message += (i > 2 ? " " : "") + line[i].text;
    fail(loc, "#error " + message);
  } else if (d == "pragma" || d == "line") {
    return;
  } else {
    fail(loc, "unknown preprocessor directive '#" + d + "'");
  }
}

void Preprocessor::defineDirective(const std::vector<Token>& line) {
  const SourceLocation& loc = line[1].loc;
  if (line.size() < 3 || line[2].kind != TokenKind::Identifier)
    fail(loc, "#define needs a macro name");
  Macro macro;
  size_t i = 3;
  // The space decides the kind of macro: F(x) has a parameter x, while F (x) is an object-like
  // macro whose body starts with the parenthesis.
  if (i < line.size() && line[i].text == "(" && !line[i].spaceBefore) {
    // Function-like: parameter list right after the name.
    macro.functionLike = true;
    ++i;
    while (i < line.size() && line[i].text != ")") {
      if (line[i].kind != TokenKind::Identifier) fail(loc, "bad parameter list in #define");
      macro.params.push_back(line[i].text);
      ++i;
      if (i < line.size() && line[i].text == ",") ++i;
    }
    if (i >= line.size()) fail(loc, "missing ')' in #define");
    ++i;
  }
  // The body may be empty, as in "#define A", where i equals line.size(). A later definition of
  // the same name replaces the earlier one without a message.
  macro.body.assign(line.begin() + static_cast<long>(i), line.end());
  m_Macros[line[2].text] = std::move(macro);
}

// defined has to be resolved first because expansion would replace its operand: with X defined as
// 1, "defined X" would turn into "defined 1".
bool Preprocessor::evaluateCondition(const std::vector<Token>& line, size_t first) {
  const SourceLocation& loc = line[1].loc;
  // Replace defined X / defined(X) before expanding macros.
  std::vector<Token> tokens;
  for (size_t i = first; i < line.size(); ++i) {
    if (line[i].kind == TokenKind::Identifier && line[i].text == "defined") {
      bool paren = i + 1 < line.size() && line[i + 1].text == "(";
      size_t nameAt = i + (paren ? 2 : 1);
      if (nameAt >= line.size() || line[nameAt].kind != TokenKind::Identifier)
        fail(loc, "defined needs a macro name");
      if (paren && (nameAt + 1 >= line.size() || line[nameAt + 1].text != ")"))
        fail(loc, "missing ')' after defined");
      Token value = line[i];
      value.kind = TokenKind::Integer;
      value.text = m_Macros.count(line[nameAt].text) ? "1" : "0";
      tokens.push_back(value);
      // Leaves i on the last token used, the name or the ')', and the loop's ++i steps past it.
      i = nameAt + (paren ? 1 : 0);
    } else {
      tokens.push_back(line[i]);
    }
  }
  if (tokens.empty()) fail(loc, "#" + line[1].text + " needs an expression");
  std::vector<std::string> disabled;
  std::vector<Token> expanded = expand(tokens, disabled);
  return ConditionEvaluator(expanded, m_Diagnostics, loc).run() != 0;
}

// Replaces macros from left to right; each result is scanned again for further macros. disabled
// lists the names now being expanded, and these are copied unchanged, which ends self-reference:
// with A defined as A + 1, A gives A + 1 and stops.
std::vector<Token> Preprocessor::expand(const std::vector<Token>& tokens,
                                        std::vector<std::string>& disabled) {
  std::vector<Token> out;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    auto found = t.kind == TokenKind::Identifier ? m_Macros.find(t.text) : m_Macros.end();
    if (found == m_Macros.end() ||
        std::find(disabled.begin(), disabled.end(), t.text) != disabled.end()) {
      out.push_back(t);
      continue;
    }
    // This reference is held across the recursive calls below, so nothing reached from expand()
    // may define or remove macros.
    const Macro& macro = found->second;
    std::vector<std::vector<Token>> args;
    if (macro.functionLike) {
      // A function-like macro name without a following '(' is ordinary text.
      if (i + 1 >= tokens.size() || tokens[i + 1].text != "(") {
        out.push_back(t);
        continue;
      }
      // Collect the arguments, split at top-level commas.
      size_t j = i + 2;
      int depthCount = 0;
      args.emplace_back();
      for (; j < tokens.size(); ++j) {
        const std::string& s = tokens[j].text;
        if (tokens[j].kind == TokenKind::Punct) {
          if (s == "(") ++depthCount;
          // A ')' at depth 0 closes the call; otherwise it only lowers the depth. F(a, (b, c))
          // therefore has two arguments, a and (b, c).
          if (s == ")" && depthCount-- == 0) break;
          if (s == "," && depthCount == 0) {
            args.emplace_back();
            continue;
          }
        }
        args.back().push_back(tokens[j]);
      }
      if (j >= tokens.size()) fail(t.loc, "unterminated call of macro '" + t.text + "'");
      // Collection starts with one empty argument, so F() looks like one argument. That is right
      // for a macro with one parameter, but must become none for a macro without parameters.
      if (macro.params.empty() && args.size() == 1 && args[0].empty()) args.clear();
      if (args.size() != macro.params.size())
        fail(t.loc, "macro '" + t.text + "' takes " + std::to_string(macro.params.size()) +
                        " arguments, " + std::to_string(args.size()) + " given");
      i = j;
    }
    // Limits are reported at the use of the outermost macro, in the text being read.
    if (m_ExpansionDepth == 0) m_Outermost = t;
    NestingGuard nested(m_ExpansionDepth);
    if (nested.tooDeep())
      fail(m_Outermost.loc, nestingMessage("macro '" + m_Outermost.text + "' expands macros"));
    // Has to precede substitute(), which expects the current macro to be the last entry of
    // disabled.
    disabled.push_back(t.text);
    std::vector<Token> result = substitute(macro, args, t.loc, disabled);
    std::vector<Token> rescanned = expand(result, disabled);
    disabled.pop_back();
    // Checked at every level before the result is copied, so growth is caught while it builds up:
    // 60000 tokens emitted, 5000 in out and 600 new ones make 65600, above the limit of 65536.
    if (m_Emitted + out.size() + rescanned.size() > kMaxOutputTokens)
      fail(m_Outermost.loc, "macro '" + m_Outermost.text +
                                "' makes the preprocessed text longer than " +
                                std::to_string(kMaxOutputTokens) + " tokens");
    // Outer levels overwrite what inner ones set, so all tokens of an expansion, arguments
    // included, end up with the location of the outermost use.
    for (Token& r : rescanned) r.loc = t.loc;
    out.insert(out.end(), std::make_move_iterator(rescanned.begin()),
               std::make_move_iterator(rescanned.end()));
  }
  return out;
}

// Builds the macro's text from its body, handling '#', '##' and parameters; the caller rescans the
// result. args must match macro.params in number, which expand() has checked.
std::vector<Token> Preprocessor::substitute(const Macro& macro,
                                            const std::vector<std::vector<Token>>& args,
                                            const SourceLocation& use,
                                            std::vector<std::string>& disabled) {
  auto paramIndex = [&](const Token& t) -> int {
    if (t.kind != TokenKind::Identifier) return -1;
    for (size_t p = 0; p < macro.params.size(); ++p)
      if (macro.params[p] == t.text) return static_cast<int>(p);
    return -1;
  };
  std::vector<Token> out;
  const std::vector<Token>& body = macro.body;
  for (size_t i = 0; i < body.size(); ++i) {
    const Token& t = body[i];
    if (macro.functionLike && t.text == "#" && t.kind == TokenKind::Punct) {
      // Stringize the next parameter.
      int p = i + 1 < body.size() ? paramIndex(body[i + 1]) : -1;
      if (p < 0) fail(use, "'#' in a macro must be followed by a parameter");
      Token s = t;
      s.kind = TokenKind::String;
      s.text = "\"";
      // Uses the argument as written, without expansion. Any run of white space between two tokens
      // becomes one space, and space before the first token is dropped.
      for (size_t k = 0; k < args[p].size(); ++k)
        s.text += (k && args[p][k].spaceBefore ? " " : "") + args[p][k].text;
      s.text += "\"";
      out.push_back(s);
      ++i;
      continue;
    }
    if (t.text == "##" && t.kind == TokenKind::Punct) {
      // Paste the previous output token with the next (unexpanded) token.
      if (out.empty() || i + 1 >= body.size()) fail(use, "'##' at the edge of a macro");
      const Token& next = body[++i];
      int p = paramIndex(next);
      std::vector<Token> right = p >= 0 ? args[p] : std::vector<Token>{next};
      // An empty right operand leaves the left token as it is.
      if (right.empty()) continue;
      std::string pasted = out.back().text + right[0].text;
      // Lexer errors in the pasted text go to this local object and are discarded; the user sees
      // only the '##' message, at the macro's use.
      Diagnostics local;
      std::vector<Token> relexed;
      try {
        relexed = tokenize(pasted, use.file, local);
      } catch (const CompileAbort&) {
        relexed.clear();
      }
      // Two tokens means one real token plus End: "tex" and "0" give tex0, while "+" and "*" give
      // three tokens and fail. Only the first token of the right operand is joined; the rest
      // follow unchanged.
      if (relexed.size() != 2) fail(use, "'##' does not form one token from '" + pasted + "'");
      out.back().text = relexed[0].text;
      out.back().kind = relexed[0].kind;
      out.insert(out.end(), right.begin() + 1, right.end());
      continue;
    }
    int p = macro.functionLike ? paramIndex(t) : -1;
    if (p >= 0) {
      // Operands of '##' are pasted unexpanded. With CAT(a, b) defined as a##b and N as 1, CAT(x,
      // N) gives xN, not x1.
      bool pastedNext = i + 1 < body.size() && body[i + 1].text == "##";
      if (pastedNext) {
        out.insert(out.end(), args[p].begin(), args[p].end());
      } else {
        // Arguments are fully expanded before they replace the parameter.
        std::vector<std::string> argDisabled = disabled;
        // Removes the current macro's own name, so an argument may use the same macro: in
        // MAX(MAX(a, b), c) the inner call is expanded here, before the rescan in which MAX is
        // disabled.
        argDisabled.pop_back();
        std::vector<Token> expanded = expand(args[p], argDisabled);
        out.insert(out.end(), expanded.begin(), expanded.end());
      }
      continue;
    }
    out.push_back(t);
  }
  return out;
}

}  // namespace Cg
