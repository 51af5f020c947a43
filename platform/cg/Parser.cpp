/*
 * Builds the syntax tree of a translation unit by recursive descent over a token list, without
 * checking types. Control goes from the top level down through declarations, statements and the
 * levels of expressions, and each level hands its owned nodes back to the one above. Whether a
 * name starts a type decides between declaration, cast, constructor and plain expression, so a
 * struct has to be declared before it is used. The methods share the token position and a depth
 * counter that stops deep nesting. The first syntax error is reported and thrown, so no partial
 * tree comes back.
 */
#include "platform/cg/Parser.h"

#include <cstdlib>
#include <set>

#include "platform/cg/BinaryOperators.h"
#include "platform/cg/Nesting.h"

namespace Cg {

// Leaves type untouched when it returns false. Sizes are single digits from 1 to 4: float3 is a
// vector of 3, float3x4 gives r = 3 and c = 4, and float1x1 collapses to a scalar. half and fixed
// become Float, so they cannot be told from float afterwards.
bool builtinTypeFromName(const std::string& word, Type& type) {
  static const struct {
    const char* name;
    Base base;
  } kSamplers[] = {{"sampler1D", Base::Sampler1D},
                   {"sampler2D", Base::Sampler2D},
                   {"sampler3D", Base::Sampler3D},
                   {"samplerRECT", Base::SamplerRect},
                   {"samplerCUBE", Base::SamplerCube}};
  for (const auto& s : kSamplers)
    if (word == s.name) {
      type = Type::scalar(s.base);
      return true;
    }
  if (word == "void") {
    type = Type::scalar(Base::Void);
    return true;
  }
  if (word == "string") {
    type = Type::scalar(Base::String);
    return true;
  }
  static const struct {
    const char* name;
    Base base;
  } kScalars[] = {{"float", Base::Float},
                  {"half", Base::Float},
                  {"fixed", Base::Float},
                  {"int", Base::Int},
                  {"bool", Base::Bool}};
  for (const auto& s : kScalars) {
    std::string n = s.name;
    // A matching prefix is not enough: interval begins with int, but its rest, erval, fits none of
    // the forms below, so the search goes on and fails.
    if (word.compare(0, n.size(), n) != 0) continue;
    std::string rest = word.substr(n.size());
    auto digit = [](char c) { return c >= '1' && c <= '4'; };
    if (rest.empty()) {
      type = Type::scalar(s.base);
      return true;
    }
    if (rest.size() == 1 && digit(rest[0])) {
      type = Type::vector(s.base, rest[0] - '0');
      return true;
    }
    if (rest.size() == 3 && digit(rest[0]) && rest[1] == 'x' && digit(rest[2])) {
      int r = rest[0] - '0', c = rest[2] - '0';
      type = (r == 1 && c == 1) ? Type::scalar(s.base) : Type::matrix(s.base, r, c);
      return true;
    }
  }
  return false;
}

namespace {

class Parser {
 public:
  Parser(const std::vector<Token>& tokens, Diagnostics& diagnostics)
      : m_Tokens(tokens), m_Diagnostics(diagnostics) {}

  TranslationUnit run() {
    while (peek().kind != TokenKind::End) topLevel();
    return std::move(m_Unit);
  }

 private:
  // ---- Token access ----
  const Token& peek(size_t ahead = 0) const {
    // Clamped to the last token, so looking past the end keeps showing End. The list must
    // therefore hold at least that one token.
    size_t i = std::min(m_Pos + ahead, m_Tokens.size() - 1);
    return m_Tokens[i];
  }
  const Token& next() {
    const Token& t = peek();
    // Never steps off the last token, so a loop that skips tokens has to test for End itself.
    if (m_Pos < m_Tokens.size() - 1) ++m_Pos;
    return t;
  }
  bool isPunct(const char* p, size_t ahead = 0) const {
    const Token& t = peek(ahead);
    return t.kind == TokenKind::Punct && t.text == p;
  }
  bool isWord(const char* w, size_t ahead = 0) const {
    const Token& t = peek(ahead);
    return t.kind == TokenKind::Identifier && t.text == w;
  }
  bool accept(const char* p) {
    if (!isPunct(p)) return false;
    next();
    return true;
  }
  // Because this never returns, parseType and primary may end in a failure without a return
  // statement.
  [[noreturn]] void fail(const Token& at, const std::string& message) {
    m_Diagnostics.error(at.loc, message);
    throw CompileAbort();
  }
  [[noreturn]] void unexpected(const std::string& wanted) {
    const Token& t = peek();
    std::string found = t.kind == TokenKind::End ? "end of file" : "'" + t.text + "'";
    fail(t, "syntax error: " + wanted + " expected, found " + found);
  }
  void expect(const char* p) {
    if (!accept(p)) unexpected(std::string("'") + p + "'");
  }
  std::string identifier(const char* what) {
    if (peek().kind != TokenKind::Identifier) unexpected(what);
    return next().text;
  }

  // ---- Types ----
  bool isTypeStart(size_t ahead = 0) const {
    const Token& t = peek(ahead);
    if (t.kind != TokenKind::Identifier) return false;
    Type type;
    return builtinTypeFromName(t.text, type) || m_StructNames.count(t.text) != 0;
  }
  Type parseType() {
    const Token& t = next();
    Type type;
    if (builtinTypeFromName(t.text, type)) return type;
    for (const auto& s : m_Unit.structs)
      if (s->name == t.text) {
        type.base = Base::Struct;
        type.structDecl = s.get();
        return type;
      }
    fail(t, "syntax error: type expected, found '" + t.text + "'");
  }
  // Gives 0 for no array, -1 for empty brackets and the size otherwise. Base 0 makes strtoll read
  // 0x10 as 16, and it stops at a suffix such as u. The size must lie in 1 to 65536, which also
  // keeps the cast to int in range.
  int arraySuffix() {
    if (!accept("[")) return 0;
    if (accept("]")) return -1;
    const Token& t = peek();
    if (t.kind != TokenKind::Integer) fail(t, "array size must be an integer literal");
    long long n = std::strtoll(next().text.c_str(), nullptr, 0);
    if (n <= 0 || n > 65536) fail(t, "bad array size " + t.text);
    expect("]");
    return static_cast<int>(n);
  }
  // Skips tokens up to and including `close`; the end of the input is an error.
  void skipPast(const char* close) {
    while (!accept(close)) {
      if (peek().kind == TokenKind::End) unexpected(std::string("'") + close + "'");
      next();
    }
  }
  void skipAnnotation() {
    if (accept("<")) skipPast(">");
  }

  // One more level of nesting (each statement, assignment-expression, initialiser list,
  // prefix operator, cast, else-branch of ?:, and each operator of a chain of binary or
  // postfix operators counts one, so the syntax tree, which the checker and the emitter
  // walk recursively, is never deeper than a few times kMaxNesting); past kMaxNesting
  // the parse stops with a message.
  void checkNesting(const NestingGuard& nested) {
    if (nested.tooDeep()) fail(peek(), nestingMessage("expressions, statements or initialisers"));
  }
  // Runs `parse` one nesting level deeper.
  template <class Parse>
  ExprPtr deeper(Parse parse) {
    // The guard must live until parse returns, since its destructor gives the level back.
    NestingGuard nested(m_Depth);
    checkNesting(nested);
    return parse();
  }

  // ": SEMANTIC" or ": register(...)"; returns the upper-case semantic or "".
  std::string semanticSuffix() {
    std::string semantic;
    // The loop allows several suffixes in a row: ": COLOR0 : register(c0)" gives COLOR0, because a
    // register or packoffset part is skipped without touching the semantic. Of several semantics
    // the last one wins.
    while (isPunct(":")) {
      next();
      std::string word = identifier("semantic");
      if (word == "register" || word == "packoffset") {
        expect("(");
        skipPast(")");
        continue;
      }
      for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      semantic = word;
    }
    return semantic;
  }

  // ---- Top level ----
  void topLevel() {
    if (accept(";")) return;
    if (isWord("struct")) {
      structDecl();
      return;
    }
    if (isWord("technique")) {
      technique();
      return;
    }
    if (isWord("typedef")) fail(peek(), "typedef is not supported");
    declaration();
  }

  void structDecl() {
    SourceLocation loc = next().loc;
    auto decl = std::make_unique<StructDecl>();
    decl->loc = loc;
    decl->name = identifier("struct name");
    // Entered before the body is read, so a member of the struct's own type passes isTypeStart but
    // then stops in parseType, which finds finished structs only.
    m_StructNames.insert(decl->name);
    expect("{");
    while (!accept("}")) {
      if (!isTypeStart()) unexpected("member type");
      Type type = parseType();
      do {
        auto member = std::make_unique<VarDecl>();
        member->loc = peek().loc;
        member->name = identifier("member name");
        member->type = type;
        member->type.arraySize = arraySuffix();
        member->semantic = semanticSuffix();
        decl->members.push_back(std::move(member));
      } while (accept(","));
      expect(";");
    }
    expect(";");
    // order holds plain pointers, taken before the unique_ptr moves into its list. The node itself
    // stays where it is, so they remain valid as long as the unit owns it.
    m_Unit.order.push_back(TopLevel{TopLevel::Struct, decl.get(), nullptr, nullptr});
    m_Unit.structs.push_back(std::move(decl));
  }

  struct Qualifiers {
    bool isStatic = false, isConst = false, isUniform = false, in = false, out = false;
  };
  // Takes qualifiers in any order and stops at the first other token without consuming it. inout
  // sets both flags, while extern, inline and varying are accepted without effect.
  Qualifiers qualifiers() {
    Qualifiers q;
    for (;;) {
      const Token& t = peek();
      if (t.kind != TokenKind::Identifier) return q;
      if (t.text == "static")
        q.isStatic = true;
      else if (t.text == "const")
        q.isConst = true;
      else if (t.text == "uniform")
        q.isUniform = true;
      else if (t.text == "in")
        q.in = true;
      else if (t.text == "out")
        q.out = true;
      else if (t.text == "inout")
        q.in = q.out = true;
      else if (t.text == "extern" || t.text == "inline" || t.text == "varying") {
      } else
        return q;
      next();
    }
  }

  void declaration() {
    SourceLocation loc = peek().loc;
    Qualifiers q = qualifiers();
    if (!isTypeStart()) unexpected("declaration");
    Type type = parseType();
    if (peek().kind != TokenKind::Identifier) unexpected("name");
    // The type is already read, so a name followed by ( must be a function. Qualifiers in front of
    // a function are not passed on.
    if (isPunct("(", 1)) {
      function(loc, type);
      return;
    }
    do {
      auto var = std::make_unique<VarDecl>();
      var->loc = peek().loc;
      var->name = identifier("name");
      var->type = type;
      var->type.arraySize = arraySuffix();
      var->semantic = semanticSuffix();
      skipAnnotation();
      var->isConst = q.isConst;
      // A global that is not static counts as a uniform even without the keyword, and const alone
      // does not change that; only static const gives StaticConst.
      var->storage = q.isStatic ? (q.isConst ? StorageClass::StaticConst : StorageClass::Static)
                                : StorageClass::Uniform;
      if (accept("=")) initializer(*var);
      m_Unit.order.push_back(TopLevel{TopLevel::Variable, nullptr, var.get(), nullptr});
      m_Unit.globals.push_back(std::move(var));
    } while (accept(","));
    expect(";");
  }

  void initializer(VarDecl& var) {
    if (isWord("sampler_state")) {
      next();
      var.hasSamplerState = true;
      expect("{");
      while (!accept("}")) {
        SamplerStateEntry entry;
        entry.loc = peek().loc;
        entry.name = identifier("sampler state name");
        expect("=");
        // The value may stand bare, in angle brackets or in parentheses: Texture = <tex>; stores
        // tex. It is a single token, so one that starts with a punctuator, such as a minus sign,
        // is refused.
        bool angle = accept("<");
        if (accept("(")) angle = true;
        const Token& v = next();
        if (v.kind == TokenKind::Punct || v.kind == TokenKind::End)
          fail(v, "syntax error: sampler state value expected, found '" + v.text + "'");
        entry.value = v.text;
        if (angle && !accept(">")) expect(")");
        expect(";");
        var.samplerStates.push_back(std::move(entry));
      }
      return;
    }
    var.init = initializerExpr();
  }

  ExprPtr initializerExpr() {
    NestingGuard nested(m_Depth);
    checkNesting(nested);
    if (isPunct("{")) {
      auto list = std::make_unique<Expr>(ExprKind::InitList, next().loc);
      if (!isPunct("}")) {
        do {
          // Allows a comma before the closing brace, as in {1, 2,}.
          if (isPunct("}")) break;
          list->args.push_back(initializerExpr());
        } while (accept(","));
      }
      expect("}");
      return list;
    }
    return assignment();
  }

  void function(const SourceLocation& loc, const Type& returnType) {
    auto f = std::make_unique<FunctionDecl>();
    f->loc = loc;
    f->returnType = returnType;
    f->name = identifier("function name");
    expect("(");
    // void stands for an empty parameter list only when ) follows at once.
    if (isWord("void") && isPunct(")", 1)) next();
    if (!isPunct(")")) {
      do {
        auto p = std::make_unique<VarDecl>();
        p->storage = StorageClass::Parameter;
        Qualifiers q = qualifiers();
        p->loc = peek().loc;
        if (!isTypeStart()) unexpected("parameter type");
        p->type = parseType();
        p->name = identifier("parameter name");
        p->type.arraySize = arraySuffix();
        p->semantic = semanticSuffix();
        p->isConst = q.isConst;
        p->isUniformParam = q.isUniform;
        // No qualifier and in both mean In, out alone means Out, and inout, or in together with
        // out, means InOut.
        p->direction =
            q.out ? (q.in ? ParamDirection::InOut : ParamDirection::Out) : ParamDirection::In;
        if (accept("=")) p->init = initializerExpr();
        f->params.push_back(std::move(p));
      } while (accept(","));
    }
    expect(")");
    f->returnSemantic = semanticSuffix();
    // A prototype leaves body null, which tells it from a definition.
    if (!accept(";")) {
      if (!isPunct("{")) unexpected("'{'");
      f->body = block();
    }
    m_Unit.order.push_back(TopLevel{TopLevel::Function, nullptr, nullptr, f.get()});
    m_Unit.functions.push_back(std::move(f));
  }

  // ---- Effects ----
  void technique() {
    // Names of techniques and passes are optional, and annotations are skipped unread. A technique
    // goes into its own list and gets no entry in order.
    TechniqueDecl t;
    t.loc = next().loc;
    if (peek().kind == TokenKind::Identifier) t.name = next().text;
    skipAnnotation();
    expect("{");
    while (!accept("}")) {
      if (!isWord("pass")) unexpected("'pass'");
      PassDecl pass;
      pass.loc = next().loc;
      if (peek().kind == TokenKind::Identifier) pass.name = next().text;
      skipAnnotation();
      expect("{");
      while (!accept("}")) pass.states.push_back(passState());
      t.passes.push_back(std::move(pass));
    }
    m_Unit.techniques.push_back(std::move(t));
  }

  PassState passState() {
    PassState s;
    s.loc = peek().loc;
    s.name = identifier("state name");
    // An index in brackets after the state name is skipped and not kept. What follows the = is
    // either "compile profile entry(args)" or a value, which may be a brace list.
    if (accept("[")) skipPast("]");
    expect("=");
    if (isWord("compile")) {
      next();
      s.isCompile = true;
      s.profile = identifier("profile name");
      s.entry = identifier("entry point name");
      expect("(");
      if (!isPunct(")")) {
        // Uses assignment rather than expression, because a comma here separates arguments and
        // must not be read as the comma operator.
        do s.compileArgs.push_back(assignment());
        while (accept(","));
      }
      expect(")");
    } else {
      s.value = initializerExpr();
    }
    expect(";");
    return s;
  }

  // ---- Statements ----
  StmtPtr block() {
    auto b = std::make_unique<Stmt>(StmtKind::Block, peek().loc);
    expect("{");
    while (!accept("}")) {
      // Names the missing brace; without this test the statement parser would ask for an
      // expression instead.
      if (peek().kind == TokenKind::End) unexpected("'}'");
      b->body.push_back(statement());
    }
    return b;
  }

  // A type followed by ( is a constructor call, so float3(1, 2, 3); is an expression while float3
  // v; is a declaration. Qualifiers are looked past but not consumed, since declarationStatement
  // reads them again.
  bool startsDeclaration() const {
    size_t i = 0;
    while (isWord("const", i) || isWord("static", i) || isWord("uniform", i)) ++i;
    return isTypeStart(i) && !isPunct("(", i + 1);
  }

  // Leaves the closing ; to the caller, because a for header checks for it itself. The names of
  // one declaration share the type but not the array size: float a, b[2]; gives a scalar and an
  // array of 2.
  StmtPtr declarationStatement() {
    auto s = std::make_unique<Stmt>(StmtKind::Declaration, peek().loc);
    Qualifiers q = qualifiers();
    Type type = parseType();
    do {
      auto var = std::make_unique<VarDecl>();
      var->loc = peek().loc;
      var->name = identifier("name");
      var->type = type;
      var->type.arraySize = arraySuffix();
      var->isConst = q.isConst;
      var->storage = q.isStatic ? (q.isConst ? StorageClass::StaticConst : StorageClass::Static)
                                : StorageClass::Local;
      if (var->storage != StorageClass::Local)
        fail(peek(), "static local variables are not supported");
      semanticSuffix();
      if (accept("=")) var->init = initializerExpr();
      s->vars.push_back(std::move(var));
    } while (accept(","));
    return s;
  }

  StmtPtr statement() {
    // Held for the whole statement, so nested bodies add up: the body of an if lies one level
    // deeper than the if. block adds no level of its own.
    NestingGuard nested(m_Depth);
    checkNesting(nested);
    const Token& t = peek();
    SourceLocation loc = t.loc;
    if (isPunct("{")) return block();
    if (accept(";")) return std::make_unique<Stmt>(StmtKind::Empty, loc);
    if (isWord("if")) {
      next();
      auto s = std::make_unique<Stmt>(StmtKind::If, loc);
      expect("(");
      s->expr = expression();
      expect(")");
      s->then = statement();
      // The inner statement has already taken an else that follows it, so an else belongs to the
      // nearest if.
      if (isWord("else")) {
        next();
        s->otherwise = statement();
      }
      return s;
    }
    if (isWord("while")) {
      next();
      auto s = std::make_unique<Stmt>(StmtKind::While, loc);
      expect("(");
      s->expr = expression();
      expect(")");
      s->then = statement();
      return s;
    }
    if (isWord("do")) {
      next();
      auto s = std::make_unique<Stmt>(StmtKind::DoWhile, loc);
      s->then = statement();
      if (!isWord("while")) unexpected("'while'");
      next();
      expect("(");
      s->expr = expression();
      expect(")");
      expect(";");
      return s;
    }
    if (isWord("for")) {
      next();
      auto s = std::make_unique<Stmt>(StmtKind::For, loc);
      expect("(");
      // Each of the three parts may be empty, which leaves init, expr or step unset.
      if (!accept(";")) {
        if (startsDeclaration())
          s->init = declarationStatement();
        else {
          s->init = std::make_unique<Stmt>(StmtKind::Expression, peek().loc);
          s->init->expr = expression();
        }
        expect(";");
      }
      if (!isPunct(";")) s->expr = expression();
      expect(";");
      if (!isPunct(")")) s->step = expression();
      expect(")");
      s->then = statement();
      return s;
    }
    if (isWord("break") || isWord("continue") || isWord("discard")) {
      std::string w = next().text;
      expect(";");
      return std::make_unique<Stmt>(w == "break"      ? StmtKind::Break
                                    : w == "continue" ? StmtKind::Continue
                                                      : StmtKind::Discard,
                                    loc);
    }
    if (isWord("return")) {
      next();
      auto s = std::make_unique<Stmt>(StmtKind::Return, loc);
      if (!isPunct(";")) s->expr = expression();
      expect(";");
      return s;
    }
    if (isWord("struct")) fail(t, "struct declarations inside functions are not supported");
    if (startsDeclaration()) {
      StmtPtr s = declarationStatement();
      expect(";");
      return s;
    }
    auto s = std::make_unique<Stmt>(StmtKind::Expression, loc);
    s->expr = expression();
    expect(";");
    return s;
  }

  // ---- Expressions ----
  // assignment { "," assignment }: the comma operator, whose value is the last one.
  ExprPtr expression() {
    ExprPtr first = assignment();
    if (!isPunct(",")) return first;
    auto e = std::make_unique<Expr>(ExprKind::Comma, peek().loc);
    e->args.push_back(std::move(first));
    while (accept(",")) e->args.push_back(assignment());
    return e;
  }

  ExprPtr assignment() {
    NestingGuard nested(m_Depth);
    checkNesting(nested);
    ExprPtr left = conditional();
    static const char* const kOps[] = {
        "=", "+=", "-=", "*=", "/=", "%=", "<<=", ">>=", "&=", "|=", "^="};
    for (const char* op : kOps) {
      if (isPunct(op)) {
        auto e = std::make_unique<Expr>(ExprKind::Assign, next().loc);
        e->text = op;
        e->args.push_back(std::move(left));
        // Recursing on the right side groups from the right: a = b = c becomes a = (b = c). The
        // left side was read as a whole conditional, so whether it can be assigned to is not
        // decided here.
        e->args.push_back(assignment());
        return e;
      }
    }
    return left;
  }

  ExprPtr conditional() {
    ExprPtr c = binary(0);
    if (!isPunct("?")) return c;
    auto e = std::make_unique<Expr>(ExprKind::Conditional, next().loc);
    e->args.push_back(std::move(c));
    e->args.push_back(assignment());
    expect(":");
    // Recursing after the colon groups from the right, so a ? b : c ? d : e reads as a ? b : (c ?
    // d : e). conditional holds no guard of its own, so deeper counts the level.
    e->args.push_back(deeper([this] { return conditional(); }));
    return e;
  }

  static int precedence(const Token& t) {
    return t.kind == TokenKind::Punct ? binaryPrecedence(t.text) : -1;
  }

  // Precedence climbing: takes operators of at least minLevel and reads each right operand one
  // level higher, so operators of equal level group from the left. For a - b - c, the inner call
  // returns b on seeing the second minus, whose level is below its minLevel, and the loop builds
  // (a - b) - c.
  ExprPtr binary(int minLevel) {
    ExprPtr left = unary();
    // Starts with no level and gains one for each operator, since a long chain deepens the tree
    // even where the parser only loops. In an expression statement directly in a function body,
    // the statement and the assignment already count 2, so 254 operators fit and the next one
    // makes 257 and is refused.
    NestingGuard chain(m_Depth, 0);
    for (;;) {
      int level = precedence(peek());
      if (level < 0 || level < minLevel) return left;
      chain.addLevel();
      checkNesting(chain);
      const Token& op = next();
      auto e = std::make_unique<Expr>(ExprKind::Binary, op.loc);
      e->text = op.text;
      e->args.push_back(std::move(left));
      e->args.push_back(binary(level + 1));
      left = std::move(e);
    }
  }

  ExprPtr unary() {
    for (const char* op : {"-", "+", "!", "~", "++", "--"}) {
      if (isPunct(op)) {
        auto e = std::make_unique<Expr>(ExprKind::Unary, next().loc);
        e->text = op;
        e->args.push_back(deeper([this] { return unary(); }));
        return e;
      }
    }
    // A C cast: '(' type ')' unary.
    if (isPunct("(") && isTypeStart(1) && !isPunct("(", 2)) {
      // The look-ahead past the type tells a cast from a parenthesised constructor: (float3)v is a
      // cast, (float3(1, 2, 3)) is not. The operand is a unary, so (float)v.x casts v.x and not v.
      SourceLocation loc = next().loc;
      auto e = std::make_unique<Expr>(ExprKind::Cast, loc);
      e->targetType = parseType();
      e->targetType.arraySize = arraySuffix();
      expect(")");
      e->args.push_back(deeper([this] { return unary(); }));
      return e;
    }
    return postfix(primary());
  }

  // Wraps e once for each suffix from left to right, so in a[1].x the Index node becomes the
  // operand of the Member node. The levels added stay counted until the chain ends.
  ExprPtr postfix(ExprPtr e) {
    NestingGuard chain(m_Depth, 0);
    for (;;) {
      if (!isPunct("[") && !isPunct(".") && !isPunct("++") && !isPunct("--")) return e;
      chain.addLevel();
      checkNesting(chain);
      if (isPunct("[")) {
        auto i = std::make_unique<Expr>(ExprKind::Index, next().loc);
        i->args.push_back(std::move(e));
        i->args.push_back(expression());
        expect("]");
        e = std::move(i);
      } else if (isPunct(".")) {
        auto m = std::make_unique<Expr>(ExprKind::Member, next().loc);
        m->text = identifier("member name");
        m->args.push_back(std::move(e));
        e = std::move(m);
      } else {
        auto p = std::make_unique<Expr>(ExprKind::Postfix, peek().loc);
        p->text = next().text;
        p->args.push_back(std::move(e));
        e = std::move(p);
      }
    }
  }

  void callArguments(Expr& e) {
    expect("(");
    if (!isPunct(")")) {
      do e.args.push_back(assignment());
      while (accept(","));
    }
    expect(")");
  }

  ExprPtr primary() {
    // t refers into the token list, which the parser does not change, so it may still be read
    // after next has moved on.
    const Token& t = peek();
    switch (t.kind) {
      case TokenKind::Integer: {
        auto e = std::make_unique<Expr>(ExprKind::IntLiteral, next().loc);
        e->text = t.text;
        // strtoll stops at a suffix that the lexer left in the text, so 7u gives 7; strtod below
        // treats 1.5h the same way.
        e->integer = std::strtoll(t.text.c_str(), nullptr, 0);
        e->number = static_cast<double>(e->integer);
        return e;
      }
      case TokenKind::Float: {
        auto e = std::make_unique<Expr>(ExprKind::FloatLiteral, next().loc);
        e->text = t.text;
        e->number = std::strtod(t.text.c_str(), nullptr);
        return e;
      }
      case TokenKind::Identifier: {
        if (t.text == "true" || t.text == "false") {
          auto e = std::make_unique<Expr>(ExprKind::BoolLiteral, next().loc);
          e->integer = t.text == "true";
          e->text = t.text;
          return e;
        }
        // Tested before the plain call, because both begin with a name and a (. A struct name thus
        // gives Construct and not Call.
        if (isTypeStart() && isPunct("(", 1)) {
          auto e = std::make_unique<Expr>(ExprKind::Construct, t.loc);
          e->targetType = parseType();
          callArguments(*e);
          return e;
        }
        if (isPunct("(", 1)) {
          auto e = std::make_unique<Expr>(ExprKind::Call, t.loc);
          e->text = next().text;
          callArguments(*e);
          return e;
        }
        auto e = std::make_unique<Expr>(ExprKind::Name, next().loc);
        e->text = t.text;
        return e;
      }
      case TokenKind::Punct:
        if (t.text == "(") {
          next();
          // Parentheses leave no node; the shape of the tree keeps the grouping. Each nested pair
          // still counts as a level, because expression goes through assignment and its guard.
          ExprPtr e = expression();
          expect(")");
          return e;
        }
        break;
      default: break;
    }
    unexpected("expression");
  }

  // Held by reference, so the list must outlive the parser; nodes copy the text they need.
  const std::vector<Token>& m_Tokens;
  Diagnostics& m_Diagnostics;
  size_t m_Pos = 0;
  int m_Depth = 0;
  TranslationUnit m_Unit;
  std::set<std::string> m_StructNames;
};

}  // namespace

TranslationUnit parse(const std::vector<Token>& tokens, Diagnostics& diagnostics) {
  return Parser(tokens, diagnostics).run();
}

}  // namespace Cg
