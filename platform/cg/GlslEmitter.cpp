/*
 * Writes one entry point of a checked Cg tree, and what it reaches, as a GLSL 1.20 shader. It
 * first walks the calls to find the needed functions, then generates their bodies and a main()
 * that moves GL builtins into the entry point's parameters and its results back out. While
 * generating, it notes which globals, structs, helpers and extensions the text mentions; the
 * declarations are therefore assembled last, although they stand first in the output. Expressions
 * travel as text with a precedence, so parentheses appear where the tree needs them. Each output
 * line keeps its Cg location, and errors are recorded without stopping the walk.
 */
#include "platform/cg/GlslEmitter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

namespace Cg {

namespace {

// GLSL output precedence, higher binds tighter.
enum Prec {
  // Only the order of these numbers matters, together with the habit of asking for "one tighter"
  // as prec + 1: kMul + 1 is kUnary, and kAdd + 1 is kMul.
  kAssign = 2,
  kCond = 3,
  kOr = 4,
  kAnd = 6,
  kEq = 10,
  kRel = 11,
  kAdd = 13,
  kMul = 14,
  kUnary = 15,
  kPostfix = 16
};

// A piece of generated expression; `prec` is the precedence of its outermost operator, so "a + b"
// has kAdd and a call or a name has kPostfix.
struct Code {
  std::string text;
  int prec;
};

// `need` is the loosest precedence the surrounding place accepts. "a + b" (13) under a
// multiplication (14) becomes "(a + b)", while "a * b" under an addition stays bare.
std::string wrap(const Code& c, int need) { return c.prec < need ? "(" + c.text + ")" : c.text; }

// Names that GLSL keeps for itself or may reserve, which a Cg program is free to use;
// glslIdentifier renames them. "main" is listed because the generated shader has a main() of its
// own, so a Cg entry point called main becomes cg_main_.
const char* const kReserved[] = {"attribute",
                                 "const",
                                 "uniform",
                                 "varying",
                                 "centroid",
                                 "break",
                                 "continue",
                                 "do",
                                 "for",
                                 "while",
                                 "if",
                                 "else",
                                 "in",
                                 "out",
                                 "inout",
                                 "float",
                                 "int",
                                 "void",
                                 "bool",
                                 "true",
                                 "false",
                                 "invariant",
                                 "discard",
                                 "return",
                                 "mat2",
                                 "mat3",
                                 "mat4",
                                 "mat2x2",
                                 "mat2x3",
                                 "mat2x4",
                                 "mat3x2",
                                 "mat3x3",
                                 "mat3x4",
                                 "mat4x2",
                                 "mat4x3",
                                 "mat4x4",
                                 "vec2",
                                 "vec3",
                                 "vec4",
                                 "ivec2",
                                 "ivec3",
                                 "ivec4",
                                 "bvec2",
                                 "bvec3",
                                 "bvec4",
                                 "sampler1D",
                                 "sampler2D",
                                 "sampler3D",
                                 "samplerCube",
                                 "sampler1DShadow",
                                 "sampler2DShadow",
                                 "struct",
                                 "asm",
                                 "class",
                                 "union",
                                 "enum",
                                 "typedef",
                                 "template",
                                 "this",
                                 "packed",
                                 "goto",
                                 "switch",
                                 "default",
                                 "inline",
                                 "noinline",
                                 "volatile",
                                 "public",
                                 "static",
                                 "extern",
                                 "external",
                                 "interface",
                                 "long",
                                 "short",
                                 "double",
                                 "half",
                                 "fixed",
                                 "unsigned",
                                 "lowp",
                                 "mediump",
                                 "highp",
                                 "precision",
                                 "input",
                                 "output",
                                 "hvec2",
                                 "hvec3",
                                 "hvec4",
                                 "dvec2",
                                 "dvec3",
                                 "dvec4",
                                 "fvec2",
                                 "fvec3",
                                 "fvec4",
                                 "sampler2DRect",
                                 "sampler3DRect",
                                 "sampler2DRectShadow",
                                 "sizeof",
                                 "cast",
                                 "namespace",
                                 "using",
                                 "texture",
                                 "sample",
                                 "filter",
                                 "active",
                                 "superp",
                                 "common",
                                 "partition",
                                 "row_major",
                                 "smooth",
                                 "flat",
                                 "noperspective",
                                 "patch",
                                 "subroutine",
                                 "layout",
                                 "case",
                                 "uint",
                                 "main",
                                 "resource",
                                 "buffer",
                                 "shared",
                                 "coherent",
                                 "restrict",
                                 "readonly",
                                 "writeonly",
                                 "atomic_uint",
                                 "image1D",
                                 "image2D"};

// Writes a float literal that reads back as the same float and that GLSL takes as a float rather
// than an int, which means it needs a point or an exponent.
std::string formatFloat(double value) {
  float f = static_cast<float>(value);
  char buffer[64];
  // Whole numbers of moderate size read best as "10.0".
  if (std::fabs(f) < 1e7f && std::floor(f) == f) {
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(f));
    return buffer;
  }
  // Picks the shortest text that survives the round trip: 0.1 stops at one digit. Nine significant
  // digits are enough for a 32-bit float, so the loop need not go further.
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, static_cast<double>(f));
    if (std::strtof(buffer, nullptr) == f) break;
  }
  std::string s = buffer;
  // 16777216 prints without a point and becomes "16777216.0"; 1e7 prints as "1e+07" and becomes
  // "1.0e+07".
  if (s.find_first_of(".en") == std::string::npos)
    s += ".0";
  else if (s.find('.') == std::string::npos && s.find('e') != std::string::npos)
    s.insert(s.find('e'), ".0");
  return s;
}

std::string zeroOf(Base b) { return b == Base::Float ? "0.0" : b == Base::Int ? "0" : "false"; }

// A builtin variable that stands for a semantic.
struct Builtin {
  std::string name;
  // Component count of the GLSL variable. readBuiltin and writeBuiltin cut or pad when the Cg type
  // has another size.
  int size = 4;
  bool isBool = false;  // gl_FrontFacing, read as +1 / -1
};

// Good for one run: the sets and line lists fill up as text is generated and are not cleared. The
// request, the output and the diagnostics are held by reference and have to outlive the object.
class Emitter {
 public:
  Emitter(const EmitRequest& request, EmittedShader& out, Diagnostics& diagnostics)
      : m_Request(request), m_Out(out), m_Diagnostics(diagnostics), m_Stage(request.stage) {}

  bool run() {
    collectFunctions(m_Request.entry);
    // Source order is kept, so a function is declared before its callers as it was in the Cg text.
    // Prototypes are repeated when a reached function matches them, since a caller may stand ahead
    // of the definition.
    for (const auto& f : m_Request.unit->functions)
      if (m_Functions.count(f.get()) || (!f->body && hasReachableDefinition(*f))) emitFunction(*f);
    emitMain();
    // Has to come last, because it declares what the function bodies and main() were found to use.
    assemble();
    return !m_Failed;
  }

 private:
  struct Line {
    std::string text;
    SourceLocation loc;
  };

  void error(const SourceLocation& loc, const std::string& text) {
    // Generation goes on after an error so that further ones are reported in the same run;
    // m_Failed turns the result into false, and the text is then not meant for use.
    m_Diagnostics.error(loc, text);
    m_Failed = true;
  }

  // ---- Reachability ----
  // Collects `f` and what it calls. A call of a function that is still being walked
  // (on m_CallPath) is recursion, which GLSL does not have.
  void collectFunctions(const FunctionDecl* f) {
    // The insert doubles as the visited mark, so a function with several callers is walked once.
    if (!f || !m_Functions.insert(f).second) return;
    m_CallPath.push_back(f);
    if (f->body) walkStatement(*f->body);
    m_CallPath.pop_back();
  }
  bool hasReachableDefinition(const FunctionDecl& prototype) const {
    // Compares name and parameter count, not parameter types, so prototypes of overloads with the
    // same count are kept together.
    for (const FunctionDecl* f : m_Functions)
      if (f->name == prototype.name && f->params.size() == prototype.params.size()) return true;
    return false;
  }
  void walkStatement(const Stmt& s) {
    for (const auto& b : s.body) walkStatement(*b);
    // Initialisers of locals can contain calls too, so they are walked like any other expression.
    for (const auto& v : s.vars)
      if (v->init) walkExpr(*v->init);
    if (s.expr) walkExpr(*s.expr);
    if (s.step) walkExpr(*s.step);
    if (s.init) walkStatement(*s.init);
    if (s.then) walkStatement(*s.then);
    if (s.otherwise) walkStatement(*s.otherwise);
  }
  void walkExpr(const Expr& e) {
    // If a calls b and b calls a, the path is a, b when the second call is met, and a is found on
    // it. A function that was visited but has already left the path is an ordinary second call.
    if (e.func && std::find(m_CallPath.begin(), m_CallPath.end(), e.func) != m_CallPath.end())
      error(e.loc, "recursive call of '" + e.func->name + "' (GLSL has no recursion)");
    else if (e.func)
      collectFunctions(e.func);
    for (const auto& a : e.args) walkExpr(*a);
  }

  // ---- Names and types ----
  std::string nameOf(const VarDecl* v) {
    // Asking for a global's name also marks it as used, and assemble declares just the marked
    // ones. Text that mentions a global must get its name from here, or the declaration will be
    // missing.
    if (v->storage == StorageClass::Uniform) {
      useGlobal(v);
      return m_Request.uniformPrefix + glslIdentifier(v->name);
    }
    if (v->storage == StorageClass::Static || v->storage == StorageClass::StaticConst) useGlobal(v);
    return glslIdentifier(v->name);
  }
  void useGlobal(const VarDecl* v) {
    // Marked before its initialiser is walked, which also ends the recursion if the walk comes
    // back to the same variable.
    if (!m_Globals.insert(v).second) return;
    useType(v->type);
    // A global's initialiser may name other globals; they have to be marked now so that they are
    // declared as well.
    if (v->init) walkGlobalInit(*v->init);
  }
  void walkGlobalInit(const Expr& e) {
    if (e.var && e.var->storage != StorageClass::Local && e.var->storage != StorageClass::Parameter)
      nameOf(e.var);
    for (const auto& a : e.args) walkGlobalInit(*a);
  }
  void useType(const Type& t) {
    // Rectangle samplers are not part of GLSL 1.20 itself, so their first use switches the
    // extension on.
    if (t.base == Base::SamplerRect) m_Extensions.insert("GL_ARB_texture_rectangle");
    if (t.base != Base::Struct || !t.structDecl) return;
    if (!m_Structs.insert(t.structDecl).second) return;
    // Members are followed so that a struct used only inside another struct is declared too.
    for (const auto& m : t.structDecl->members) useType(m->type);
  }
  std::string typeName(const Type& t) {
    // Like nameOf, this has a side effect: the struct or extension behind the type is noted.
    // glslTypeName alone does not do that.
    useType(t);
    return t.base == Base::Struct ? glslIdentifier(t.structDecl->name) : glslTypeName(t);
  }
  std::string declarator(const Type& t, const std::string& name) {
    // The array size goes after the name, so a float[4] called w gives "float w[4]".
    std::string s = typeName(t.element()) + " " + name;
    if (t.isArray()) s += "[" + std::to_string(t.arraySize) + "]";
    return s;
  }

  // ---- Output ----
  void line(std::vector<Line>& to, const std::string& text, const SourceLocation& loc) {
    to.push_back(Line{std::string(static_cast<size_t>(m_Indent) * 4, ' ') + text, loc});
  }

  // ---- Functions ----
  void emitFunction(const FunctionDecl& f) {
    std::string head = typeName(f.returnType) + " " + glslIdentifier(f.name) + "(";
    for (size_t i = 0; i < f.params.size(); ++i) {
      const VarDecl& p = *f.params[i];
      // Plain input parameters get no qualifier, as `in` is the GLSL default.
      if (i) head += ", ";
      if (p.direction == ParamDirection::Out) head += "out ";
      if (p.direction == ParamDirection::InOut) head += "inout ";
      head += declarator(p.type, glslIdentifier(p.name));
    }
    head += ")";
    if (!f.body) {
      line(m_FunctionLines, head + ";", f.loc);
      return;
    }
    line(m_FunctionLines, head, f.loc);
    emitStatement(*f.body, m_FunctionLines);
    line(m_FunctionLines, "", f.loc);
  }

  void emitStatement(const Stmt& s, std::vector<Line>& to) {
    switch (s.kind) {
      case StmtKind::Block:
        line(to, "{", s.loc);
        ++m_Indent;
        for (const auto& b : s.body) emitStatement(*b, to);
        --m_Indent;
        line(to, "}", s.loc);
        break;
      case StmtKind::Declaration:
        // One line per variable, so a driver error points at the variable's own Cg location. The
        // order is kept because a later initialiser may use an earlier variable.
        for (const auto& v : s.vars) line(to, declaration(*v) + ";", v->loc);
        break;
      case StmtKind::Expression: line(to, expr(*s.expr).text + ";", s.loc); break;
      case StmtKind::If:
        line(to, "if (" + expr(*s.expr).text + ")", s.loc);
        emitBody(*s.then, to);
        if (s.otherwise) {
          line(to, "else", s.otherwise->loc);
          emitBody(*s.otherwise, to);
        }
        break;
      case StmtKind::For: {
        std::string init;
        if (s.init && s.init->kind == StmtKind::Declaration) {
          // One declaration of several declarators: the type is written once.
          for (size_t i = 0; i < s.init->vars.size(); ++i) {
            const VarDecl& v = *s.init->vars[i];
            // Two loop variables give "int i = 0, j = 4"; repeating the type after the comma would
            // not be valid GLSL.
            init += i == 0 ? declaration(v) : ", " + declaratorAfterFirst(v);
          }
        } else if (s.init) {
          init = expr(*s.init->expr).text;
        }
        // Absent parts stay empty between the semicolons, so an endless loop comes out as "for (;
        // ; )".
        std::string cond = s.expr ? expr(*s.expr).text : "";
        std::string step = s.step ? expr(*s.step).text : "";
        line(to, "for (" + init + "; " + cond + "; " + step + ")", s.loc);
        emitBody(*s.then, to);
        break;
      }
      case StmtKind::While:
        line(to, "while (" + expr(*s.expr).text + ")", s.loc);
        emitBody(*s.then, to);
        break;
      case StmtKind::DoWhile:
        line(to, "do", s.loc);
        emitBody(*s.then, to);
        line(to, "while (" + expr(*s.expr).text + ");", s.expr->loc);
        break;
      case StmtKind::Break: line(to, "break;", s.loc); break;
      case StmtKind::Continue: line(to, "continue;", s.loc); break;
      case StmtKind::Discard:
        // GLSL allows discard in fragment shaders only. The line is still written, but the
        // recorded error makes the run fail.
        if (m_Stage == Stage::Vertex) error(s.loc, "discard in a vertex program");
        line(to, "discard;", s.loc);
        break;
      case StmtKind::Return:
        line(to, s.expr ? "return " + expr(*s.expr).text + ";" : "return;", s.loc);
        break;
      case StmtKind::Empty: line(to, ";", s.loc); break;
    }
  }

  void emitBody(const Stmt& s, std::vector<Line>& to) {
    // A block brings its own braces and indent; a single statement gets the extra indent here.
    if (s.kind == StmtKind::Block) {
      emitStatement(s, to);
      return;
    }
    ++m_Indent;
    emitStatement(s, to);
    --m_Indent;
  }

  // A later declarator of a declaration that shares the first one's type: the name,
  // its array size and its initialiser.
  std::string declaratorAfterFirst(const VarDecl& v) {
    std::string s = glslIdentifier(v.name);
    if (v.type.isArray()) s += "[" + std::to_string(v.type.arraySize) + "]";
    if (v.init) s += " = " + expr(*v.init).text;
    return s;
  }

  std::string declaration(const VarDecl& v) {
    std::string s = declarator(v.type, glslIdentifier(v.name));
    if (v.init) s += " = " + expr(*v.init).text;
    return s;
  }

  // ---- Expressions ----
  Code expr(const Expr& e) {
    // Children are generated first and return their precedence; the parent decides whether they
    // need parentheses. Generating text also marks the globals, helpers and extensions it
    // mentions, so an expression should be generated only if it ends up in the shader.
    switch (e.kind) {
      case ExprKind::IntLiteral: return {std::to_string(e.integer), kPostfix};
      case ExprKind::FloatLiteral: return {formatFloat(e.number), kPostfix};
      case ExprKind::BoolLiteral: return {e.integer ? "true" : "false", kPostfix};
      case ExprKind::Name: return {nameOf(e.var), kPostfix};
      case ExprKind::Unary: {
        Code inner = expr(*e.args[0]);
        // GLSL's ! takes a single bool; the component-wise form for vectors is the function not().
        if (e.text == "!" && e.type.isVector()) return {"not(" + inner.text + ")", kPostfix};
        std::string operand = wrap(inner, kUnary);
        // A sign in front of another sign needs parentheses: -(-x) written as "--x" would be a
        // decrement.
        if ((e.text == "-" || e.text == "+") && !operand.empty() &&
            (operand[0] == '-' || operand[0] == '+'))
          operand = "(" + operand + ")";
        return {e.text + operand, kUnary};
      }
      case ExprKind::Postfix: return {wrap(expr(*e.args[0]), kPostfix) + e.text, kPostfix};
      case ExprKind::Binary: return binary(e);
      case ExprKind::Assign: return assignment(e);
      case ExprKind::Conditional: return conditional(e);
      case ExprKind::Comma: {
        // Always in parentheses, so it stays one operand wherever it lands.
        std::string s = "(";
        for (size_t i = 0; i < e.args.size(); ++i)
          s += (i ? ", " : "") + wrap(expr(*e.args[i]), kAssign);
        return {s + ")", kPostfix};
      }
      case ExprKind::Call: return call(e);
      case ExprKind::Construct: return construct(e);
      case ExprKind::Cast:
      case ExprKind::Conversion: return conversion(*e.args[0], e.type);
      case ExprKind::Member: {
        const Type& t = e.args[0]->type;
        Code inner = expr(*e.args[0]);
        if (t.isScalar()) {
          // Swizzle of a scalar: x.xxx becomes vec3(x).
          if (e.swizzle.size() == 1) return inner;
          return {typeName(e.type) + "(" + inner.text + ")", kPostfix};
        }
        // Struct members may have been renamed in their declaration, so they go through
        // glslIdentifier here as well; a swizzle is written as it stands.
        std::string member = t.isStruct() ? glslIdentifier(e.text) : e.text;
        return {wrap(inner, kPostfix) + "." + member, kPostfix};
      }
      case ExprKind::Index:
        // Matrices need no swap here: column i of the GLSL matrix holds Cg row i, so m[2] selects
        // the third Cg row in both languages.
        return {wrap(expr(*e.args[0]), kPostfix) + "[" + expr(*e.args[1]).text + "]", kPostfix};
      case ExprKind::InitList: {
        // An array list becomes an array constructor: {1.0, 2.0} for a float[2] gives
        // "float[2](1.0, 2.0)".
        std::string s = (e.type.isArray() ? typeName(e.type.element()) + "[" +
                                                std::to_string(e.type.arraySize) + "]"
                                          : typeName(e.type)) +
                        "(";
        for (size_t i = 0; i < e.args.size(); ++i) s += (i ? ", " : "") + expr(*e.args[i]).text;
        return {s + ")", kPostfix};
      }
      case ExprKind::StateValue: return {e.text, kPostfix};
    }
    return {"", kPostfix};
  }

  Code binary(const Expr& e) {
    const std::string& op = e.text;
    const Type& a = e.args[0]->type;
    Code left = expr(*e.args[0]), right = expr(*e.args[1]);
    // GLSL's relational operators work on scalars, and == on vectors yields one bool for the whole
    // vector. Cg compares by component, so vector comparisons are written as functions that return
    // a bool vector.
    if (a.isVector() &&
        (op == "<" || op == "<=" || op == ">" || op == ">=" || op == "==" || op == "!=")) {
      static const std::map<std::string, std::string> kNames = {
          {"<", "lessThan"},          {"<=", "lessThanEqual"}, {">", "greaterThan"},
          {">=", "greaterThanEqual"}, {"==", "equal"},         {"!=", "notEqual"}};
      return {kNames.at(op) + "(" + left.text + ", " + right.text + ")", kPostfix};
    }
    // In Cg, * multiplies matrices component by component; in GLSL it is the algebraic product,
    // which here belongs to mul().
    if (op == "*" && a.isMatrix() && e.args[1]->type.isMatrix())
      return {"matrixCompMult(" + left.text + ", " + right.text + ")", kPostfix};
    int prec = op == "||"                   ? kOr
               : op == "&&"                 ? kAnd
               : (op == "==" || op == "!=") ? kEq
               : (op == "+" || op == "-")   ? kAdd
               : (op == "*" || op == "/")   ? kMul
                                            : kRel;
    // Operators group to the left, so the right operand must bind tighter. a - (b - c) keeps its
    // parentheses, as 13 is below 14, while (a - b) - c is written "a - b - c".
    return {wrap(left, prec) + " " + op + " " + wrap(right, prec + 1), prec};
  }

  Code assignment(const Expr& e) {
    std::string target = wrap(expr(*e.args[0]), kUnary);
    Code value = expr(*e.args[1]);
    const Type& wide = e.targetType;
    // A Void targetType marks an ordinary assignment, whose operator is written unchanged.
    if (wide.base == Base::Void)
      return {target + " " + e.text + " " + wrap(value, kAssign), kAssign};
    // int op= float: computed in float, converted back (t = int(float(t) op v)).
    std::string op = e.text.substr(0, e.text.size() - 1);
    // The operator has lost its '=' by now. For an int i, "i *= 2.5" has op "*" and comes out as
    // "i = int(float(i) * 2.5)"; GLSL would not convert the float result back to int by itself.
    int prec = (op == "+" || op == "-") ? kAdd : kMul;
    std::string computed = typeName(wide) + "(" + target + ") " + op + " " + wrap(value, prec + 1);
    return {target + " = " + typeName(e.type) + "(" + computed + ")", kAssign};
  }

  Code conditional(const Expr& e) {
    Code c = expr(*e.args[0]), a = expr(*e.args[1]), b = expr(*e.args[2]);
    if (e.args[0]->type.isVector()) {
      // Component-wise choice by a helper that selects each component with ?:, so
      // the operand not chosen (an infinity, a NaN) never enters the result.
      std::string type = typeName(e.type);
      // Keyed by name and type, so repeated selections on one type share a helper and each further
      // type gets its own.
      m_Helpers.insert(HelperUse{"cg_select", type});
      return {"cg_select(" + c.text + ", " + a.text + ", " + b.text + ")", kPostfix};
    }
    // ?: groups to the right, so a nested conditional may stand bare in the last two places but
    // needs parentheses as the condition.
    return {wrap(c, kCond + 1) + " ? " + wrap(a, kAssign + 1) + " : " + wrap(b, kCond), kCond};
  }

  // The GLSL form of `inner` (of type inner.type) converted to `to`, as Cg does it.
  Code conversion(const Expr& inner, const Type& to) {
    const Type& from = inner.type;
    // From here on the types differ. The cases run from literal to scalar, vector and matrix, and
    // each relies on the earlier ones having returned.
    if (from == to) return expr(inner);
    // Literals are written in the target's scalar kind directly.
    if (from.isScalar() &&
        (inner.kind == ExprKind::IntLiteral || inner.kind == ExprKind::FloatLiteral ||
         inner.kind == ExprKind::BoolLiteral)) {
      // An int 10 used as a float becomes "10.0", and used as a float3 "vec3(10.0)", with no cast
      // around it.
      std::string literal = scalarLiteral(inner, to.base);
      if (to.isScalar()) return {literal, kPostfix};
      return broadcast(literal, to);
    }
    // A negated literal likewise ("-10" becomes "-10.0", not "float(-10)").
    if (from.isScalar() && inner.kind == ExprKind::Unary && inner.text == "-" &&
        (inner.args[0]->kind == ExprKind::IntLiteral ||
         inner.args[0]->kind == ExprKind::FloatLiteral)) {
      std::string literal = "-" + scalarLiteral(*inner.args[0], to.base);
      // Reported as unary rather than postfix, so a place that needs a tighter operand puts
      // parentheses around the minus sign.
      if (to.isScalar()) return {literal, kUnary};
      return broadcast(literal, to);
    }
    Code code = expr(inner);
    if (from.isScalar()) {
      // Only a change of scalar kind needs a cast. A bool b used as a float3 is cast first and
      // then spread: "vec3(float(b))".
      std::string s = from.base == to.base
                          ? code.text
                          : glslTypeName(Type::scalar(to.base)) + "(" + code.text + ")";
      if (to.isScalar()) return {s, kPostfix};
      return broadcast(s, to);
    }
    if (from.isVector()) {
      std::string s = code.text;
      int prec = code.prec;
      // Cg shortens vectors silently and GLSL does not, so the leading components are picked by
      // swizzle: a float4 v becomes "v.xyz" as a float3, and "ivec3(v.xyz)" as an int3.
      if (to.size < from.size) {
        s = wrap(code, kPostfix) + "." +
            std::string("xyzw").substr(0, static_cast<size_t>(to.size));
        prec = kPostfix;
      }
      if (to.base != from.base) return {typeName(to) + "(" + s + ")", kPostfix};
      return {s, prec};
    }
    // A smaller matrix made from a larger one keeps the upper left part. That part is the same
    // whether rows or columns are counted first, so the transposed storage does not matter.
    return {typeName(to) + "(" + code.text + ")", kPostfix};
  }

  std::string scalarLiteral(const Expr& e, Base to) {
    double v = e.kind == ExprKind::FloatLiteral ? e.number : static_cast<double>(e.integer);
    if (to == Base::Float) return formatFloat(v);
    // The cast cuts towards zero, so 2.7 becomes 2.
    if (to == Base::Int) return std::to_string(static_cast<long long>(v));
    return v != 0 ? "true" : "false";
  }

  Code broadcast(const std::string& scalar, const Type& to) {
    // A GLSL matrix built from one scalar has it on the diagonal and zeros elsewhere, whereas Cg
    // fills all components. One vector per Cg row is written instead: a 2 by 2 matrix from 0.5
    // lists vec2(0.5) twice.
    if (to.isMatrix()) {
      std::string row = "vec" + std::to_string(to.size) + "(" + scalar + ")";
      std::string s = typeName(to) + "(";
      for (int r = 0; r < to.rows; ++r) s += (r ? ", " : "") + row;
      return {s + ")", kPostfix};
    }
    return {typeName(to) + "(" + scalar + ")", kPostfix};
  }

  Code construct(const Expr& e) {
    const Type& t = e.type;
    // One scalar argument means a broadcast, which conversion handles, including the matrix case.
    if (e.args.size() == 1 && e.args[0]->type.isScalar()) return conversion(*e.args[0], t);
    // Matrix arguments keep their order: Cg fills rows first and GLSL columns first, and since
    // GLSL columns hold Cg rows each value lands where it belongs.
    std::string s = typeName(t) + "(";
    for (size_t i = 0; i < e.args.size(); ++i) {
      const Expr& a = *e.args[i];
      // Number literals are written in the constructor's scalar kind, so float3(1, 0, 0) gives
      // "vec3(1.0, 0.0, 0.0)".
      std::string text =
          a.type.isScalar() && (a.kind == ExprKind::IntLiteral || a.kind == ExprKind::FloatLiteral)
              ? scalarLiteral(a, t.base)
              : expr(a).text;
      s += (i ? ", " : "") + text;
    }
    return {s + ")", kPostfix};
  }

  Code call(const Expr& e) {
    std::vector<Code> args;
    for (const auto& a : e.args) args.push_back(expr(*a));
    auto joined = [&](const std::string& name) {
      std::string s = name + "(";
      for (size_t i = 0; i < args.size(); ++i) s += (i ? ", " : "") + args[i].text;
      return Code{s + ")", kPostfix};
    };
    // A call refers to either a function of the program or an intrinsic; below this line
    // e.intrinsic must be set.
    if (e.func) return joined(glslIdentifier(e.func->name));
    const Intrinsic& in = *e.intrinsic;
    if (in.fragmentOnly && m_Stage == Stage::Vertex)
      error(e.loc, "'" + std::string(in.name) + "' in a vertex program");
    // The helper's GLSL definition is noted for the type of the first argument, and assemble
    // writes it ahead of the functions.
    if (in.helper) m_Helpers.insert(HelperUse{in.glsl, glslTypeName(e.args[0]->type)});
    switch (in.shape) {
      case IntrinsicShape::Componentwise:
        if (std::string(in.name) == "saturate")
          return {"clamp(" + args[0].text + ", 0.0, 1.0)", kPostfix};
        return joined(in.glsl);
      case IntrinsicShape::AnyAll: {
        const Type& t = e.args[0]->type;
        if (t.base == Base::Bool) return t.isScalar() ? args[0] : joined(in.glsl);
        // GLSL's any and all take bool vectors, so numbers are compared with zero first: for a
        // float3 v the argument becomes "notEqual(v, vec3(0.0))". A scalar needs no function, just
        // "x != 0.0".
        std::string zero = zeroOf(t.base);
        if (t.isScalar()) return {wrap(args[0], kEq + 1) + " != " + zero, kEq};
        return {std::string(in.glsl) + "(notEqual(" + args[0].text + ", " + typeName(t) + "(" +
                    zero + ")))",
                kPostfix};
      }
      // The swap also decides the parentheses: mul(A, mul(B, C)) gives "C * B * A", while
      // mul(mul(A, B), C) gives "C * (B * A)", which keeps the order of evaluation of the Cg text.
      case IntrinsicShape::Mul: {
        // Column i of a GLSL matrix holds Cg row i (the GLSL matrix is the Cg one
        // transposed), so all three products swap sides: mul(M, v) is v * M,
        // mul(v, M) is M * v and mul(A, B) is B * A.
        return {wrap(args[1], kMul) + " * " + wrap(args[0], kMul + 1), kMul};
      }
      case IntrinsicShape::Texture: {
        // The coordinate's w carries the extra sampling value, which the GLSL function takes as a
        // separate argument. For a 2D sampler, (s, c) becomes (s, c.xy, c.w).
        if (in.lodFromW) {
          if (m_Stage == Stage::Fragment && in.lodFromW == 1)
            m_Extensions.insert("GL_ARB_shader_texture_lod");
          static const char* const kSwizzle[] = {"", ".x", ".xy", ".xyz"};
          // Number of coordinate components to pass on; it is also the index into kSwizzle.
          // Samplers other than 1D, 2D and rectangle take three.
          int n = in.sampler == Base::Sampler1D                                        ? 1
                  : (in.sampler == Base::Sampler2D || in.sampler == Base::SamplerRect) ? 2
                                                                                       : 3;
          // The text gets a swizzle attached, so anything looser than a postfix expression needs
          // parentheses: "(a + b).xy".
          std::string c = wrap(args[1], kPostfix);
          return {
              std::string(in.glsl) + "(" + args[0].text + ", " + c + kSwizzle[n] + ", " + c + ".w)",
              kPostfix};
        }
        return joined(in.glsl);
      }
      default: return joined(in.glsl);
    }
  }

  // ---- Entry point ----
  bool builtinFor(const std::string& semantic, bool input, bool mrt, Builtin& b,
                  const SourceLocation& loc) {
    // Matches a prefix followed by digits or nothing. COLOR and COLOR0 both give 0, TEXCOORD3
    // gives 3, and a suffix with other characters does not match, so the later tests get their
    // chance.
    auto number = [&](const char* prefix, int& n) {
      size_t len = std::string(prefix).size();
      if (semantic.compare(0, len, prefix) != 0) return false;
      std::string digits = semantic.substr(len);
      if (digits.empty()) {
        n = 0;
        return true;
      }
      for (char c : digits)
        if (c < '0' || c > '9') return false;
      n = std::atoi(digits.c_str());
      return true;
    };
    int n = 0;
    bool vertex = m_Stage == Stage::Vertex;
    if (number("TEXCOORD", n) && n < 8) {
      b.name = vertex && input ? "gl_MultiTexCoord" + std::to_string(n)
                               : "gl_TexCoord[" + std::to_string(n) + "]";
      // A fragment output has no texture coordinate to write to. The name is filled in even when
      // false is returned, so callers may use `b` only after true.
      return vertex || input;
    }
    if (number("COLOR", n) && n < 4) {
      if (vertex)
        b.name = input ? (n == 0 ? "gl_Color" : "gl_SecondaryColor")
                       : (n == 0 ? "gl_FrontColor" : "gl_FrontSecondaryColor");
      else if (input)
        b.name = n == 0 ? "gl_Color" : "gl_SecondaryColor";
      else
        b.name = mrt ? "gl_FragData[" + std::to_string(n) + "]" : "gl_FragColor";
      // Two colours exist between the stages and as vertex inputs; a fragment program may write
      // four, through gl_FragData.
      return n <= 1 || (!vertex && !input);
    }
    if (semantic == "POSITION" || semantic == "POSITION0" || semantic == "HPOS" ||
        (semantic == "WPOS" && !vertex && input)) {
      // One semantic, three variables: the vertex position coming in, the clip position going out,
      // and the window position in a fragment program.
      b.name = vertex ? (input ? "gl_Vertex" : "gl_Position") : "gl_FragCoord";
      return vertex || input;
    }
    if ((semantic == "NORMAL" || semantic == "NORMAL0") && vertex && input) {
      b.name = "gl_Normal";
      b.size = 3;
      return true;
    }
    if (number("ATTR", n) && n < 16 && vertex && input) {
      b.name = "cg_attr" + std::to_string(n);
      // A number is listed once even if two inputs use it, because assemble writes one attribute
      // declaration per entry.
      if (std::find(m_Out.attributes.begin(), m_Out.attributes.end(), n) == m_Out.attributes.end())
        m_Out.attributes.push_back(n);
      return true;
    }
    if ((semantic == "DEPTH" || semantic == "DEPR") && !vertex && !input) {
      b.name = "gl_FragDepth";
      b.size = 1;
      return true;
    }
    if (semantic == "PSIZE" && vertex && !input) {
      b.name = "gl_PointSize";
      b.size = 1;
      return true;
    }
    if (semantic == "FACE" && !vertex && input) {
      b.name = "gl_FrontFacing";
      b.size = 1;
      b.isBool = true;
      return true;
    }
    (void)loc;
    return false;
  }

  // Reads builtin `b` as a value of type t.
  std::string readBuiltin(const Builtin& b, const Type& t) {
    // Cg delivers FACE as a signed number and GLSL as a bool, hence the choice between 1.0 and
    // -1.0.
    std::string s = b.isBool ? "(" + b.name + " ? 1.0 : -1.0)" : b.name;
    int n = t.size;
    if (n < b.size)
      s += "." + std::string("xyzw").substr(0, static_cast<size_t>(n));
    else if (n > b.size) {
      std::string pad;
      // Missing components follow the (0, 0, 0, 1) rule, where index 3 is w. The three-component
      // gl_Normal read as a float4 gives "vec4(gl_Normal, 1.0)".
      for (int i = b.size; i < n; ++i) pad += i == 3 ? ", 1.0" : ", 0.0";
      s = "vec" + std::to_string(n) + "(" + s + pad + ")";
    }
    // The builtins are floats, so the size is settled first and the result then converted to the
    // int or bool type asked for.
    if (t.base != Base::Float) s = typeName(t) + "(" + s + ")";
    return s;
  }

  // Writes value `v` of type t into builtin b.
  std::string writeBuiltin(const Builtin& b, const std::string& v, const Type& t) {
    std::string s = v;
    // Converted to float in its own size first; cutting or padding to the builtin's size comes
    // after, so the padding can be float literals.
    if (t.base != Base::Float)
      s = (t.size == 1 ? std::string("float") : "vec" + std::to_string(t.size)) + "(" + s + ")";
    if (t.size > b.size)
      s += "." + std::string("xyzw").substr(0, static_cast<size_t>(b.size));
    else if (t.size < b.size) {
      std::string pad;
      // A float3 result in gl_FragColor becomes "vec4(v, 1.0)", and a single float "vec4(v, 0.0,
      // 0.0, 1.0)".
      for (int i = t.size; i < b.size; ++i) pad += i == 3 ? ", 1.0" : ", 0.0";
      s = "vec" + std::to_string(b.size) + "(" + s + pad + ")";
    }
    return b.name + " = " + s + ";";
  }

  bool checkVaryingType(const Type& t, const std::string& what, const SourceLocation& loc) {
    // Matrices, arrays and samplers are turned away, since the builtins hold at most one vector
    // each.
    if ((t.isScalar() || t.isVector()) && !t.isArray()) return true;
    error(loc, what + " of type " + cgTypeName(t) + " cannot be a varying");
    return false;
  }

  // Fills (input) or writes out (output) a varying value, struct members by their semantics.
  void varying(const std::string& access, const Type& t, const std::string& semantic, bool input,
               bool mrt, const std::string& what, const SourceLocation& loc,
               std::vector<Line>& to) {
    // A struct is moved member by member, each by its own semantic; a semantic on the struct
    // itself is not looked at.
    if (t.isStruct()) {
      for (const auto& m : t.structDecl->members) {
        if (m->type.isStruct()) {
          error(m->loc, "nested struct '" + m->name + "' in a varying struct is not supported");
          // Goes on with the next member, so one run reports the problems of the whole struct.
          continue;
        }
        varying(access + "." + glslIdentifier(m->name), m->type, m->semantic, input, mrt,
                "member '" + m->name + "' of '" + t.structDecl->name + "'", m->loc, to);
      }
      return;
    }
    if (!checkVaryingType(t, what, loc)) return;
    if (semantic.empty()) {
      error(loc, what + " of entry point '" + m_Request.entry->name + "' has no semantic");
      return;
    }
    Builtin b;
    if (!builtinFor(semantic, input, mrt, b, loc)) {
      std::string where = std::string(m_Stage == Stage::Vertex ? "vertex " : "fragment ") +
                          (input ? "input" : "output");
      error(loc, "semantic '" + semantic + "' is not supported as " + where + " (" + what + ")");
      return;
    }
    if (input)
      line(to, access + " = " + readBuiltin(b, t) + ";", loc);
    else
      line(to, writeBuiltin(b, access, t), loc);
  }

  void collectOutputSemantics(const Type& t, const std::string& semantic,
                              std::vector<std::string>& out) {
    if (t.isStruct()) {
      // Gathers semantics without checking them; unsupported ones are reported when varying writes
      // the outputs.
      for (const auto& m : t.structDecl->members) collectOutputSemantics(m->type, m->semantic, out);
      return;
    }
    out.push_back(semantic);
  }

  // For float4 vs(float4 p : POSITION) : POSITION, main() declares "vec4 cg_p;", sets "cg_p =
  // gl_Vertex;", calls "vec4 cg_result = vs(cg_p);" and ends with "gl_Position = cg_result;".
  void emitMain() {
    const FunctionDecl& f = *m_Request.entry;
    const SourceLocation& loc = f.loc;
    std::vector<Line>& to = m_MainLines;
    // Outputs to COLOR1..3 of a fragment program use gl_FragData for every colour.
    std::vector<std::string> outputs;
    if (f.returnType.base != Base::Void)
      collectOutputSemantics(f.returnType, f.returnSemantic, outputs);
    for (const auto& p : f.params)
      if (p->direction != ParamDirection::In && !p->isUniformParam)
        collectOutputSemantics(p->type, p->semantic, outputs);
    // Has to be known before the first output is written: a GLSL shader may not write both
    // gl_FragColor and gl_FragData, so one COLOR1 moves COLOR0 to gl_FragData[0] as well.
    bool mrt = false;
    for (const std::string& s : outputs)
      mrt = mrt || s == "COLOR1" || s == "COLOR2" || s == "COLOR3";

    line(to, "void main()", loc);
    line(to, "{", loc);
    ++m_Indent;
    // Kept apart from main's lines because the static globals are initialised ahead of them, and
    // the arguments generated in the loop below can still mark more of those globals as used.
    std::vector<Line> body;
    std::vector<std::string> args;
    // Output writes wait here until the call has been emitted, as out and inout parameters have
    // their results only then.
    std::vector<std::function<void()>> writes;
    size_t bound = 0;
    for (const auto& pp : f.params) {
      const VarDecl& p = *pp;
      if (p.isUniformParam) {
        // Bound arguments are used up in parameter order and written straight into the call.
        // Uniform parameters beyond them become uniforms of the shader, named with the stage's
        // prefix.
        if (bound < m_Request.boundArguments.size()) {
          args.push_back(expr(*m_Request.boundArguments[bound++]).text);
        } else {
          std::string name = m_Request.uniformPrefix + glslIdentifier(p.name);
          m_ParamUniforms.push_back(EmittedUniform{&p, name});
          useType(p.type);
          args.push_back(name);
        }
        continue;
      }
      // The entry point is called with locals, because it may modify its parameters and GLSL
      // inputs such as gl_Vertex are read-only.
      std::string local = "cg_" + glslIdentifier(p.name);
      line(body, declarator(p.type, local) + ";", p.loc);
      // An inout parameter takes both branches: it is filled from a builtin before the call and
      // written to one after it.
      if (p.direction != ParamDirection::Out)
        varying(local, p.type, p.semantic, true, mrt, "parameter '" + p.name + "'", p.loc, body);
      if (p.direction != ParamDirection::In) {
        // Captured as a pointer, since `p` is a loop variable's reference; the declaration itself
        // lives in the syntax tree.
        const VarDecl* param = &p;
        writes.push_back([this, param, local, mrt]() {
          varying(local, param->type, param->semantic, false, mrt,
                  "parameter '" + param->name + "'", param->loc, m_MainLines);
        });
      }
      args.push_back(local);
    }
    if (bound < m_Request.boundArguments.size())
      error(loc, "too many compile arguments for '" + f.name + "'");
    std::string callText = glslIdentifier(f.name) + "(";
    for (size_t i = 0; i < args.size(); ++i) callText += (i ? ", " : "") + args[i];
    callText += ")";
    // Static globals are initialised here: GLSL 1.20 wants constant global initialisers.
    for (const auto& g : m_Request.unit->globals)
      if (g->storage == StorageClass::Static && g->init && m_Globals.count(g.get()))
        line(to, glslIdentifier(g->name) + " = " + expr(*g->init).text + ";", g->loc);
    // The parameter set-up follows the static globals' initialisers, and the call comes after
    // both, so the entry point sees all of them ready.
    to.insert(to.end(), body.begin(), body.end());
    if (f.returnType.base != Base::Void) {
      line(to, declarator(f.returnType, "cg_result") + " = " + callText + ";", loc);
      varying("cg_result", f.returnType, f.returnSemantic, false, mrt, "result", loc, to);
    } else {
      line(to, callText + ";", loc);
    }
    // Runs while m_Indent is still raised, so these lines line up with the rest of main's body.
    for (auto& w : writes) w();
    --m_Indent;
    line(to, "}", loc);
  }

  // ---- Assembly ----
  void assemble() {
    // Lines without a Cg counterpart, such as the version or the helpers, are attributed to the
    // entry point.
    const SourceLocation& loc = m_Request.entry->loc;
    std::vector<Line> all;
    // GLSL wants #version ahead of everything else and #extension ahead of the declarations.
    all.push_back(Line{"#version 120", loc});
    for (const std::string& e : m_Extensions)
      all.push_back(Line{"#extension " + e + " : enable", loc});
    // Source order puts a struct used as a member before the struct that contains it.
    for (const auto& s : m_Request.unit->structs) {
      if (!m_Structs.count(s.get())) continue;
      all.push_back(Line{"struct " + glslIdentifier(s->name), s->loc});
      all.push_back(Line{"{", s->loc});
      for (const auto& m : s->members)
        all.push_back(Line{"    " + declarator(m->type, glslIdentifier(m->name)) + ";", m->loc});
      all.push_back(Line{"};", s->loc});
    }
    for (int a : m_Out.attributes)
      all.push_back(Line{"attribute vec4 cg_attr" + std::to_string(a) + ";", loc});
    for (const HelperUse& h : m_Helpers) {
      std::string text = helperDefinition(h);
      size_t start = 0;
      // Split so that one entry is one output line, which the location list depends on. The loop
      // relies on the helper text ending with a newline, so that `start` finally reaches its size.
      while (start < text.size()) {
        size_t end = text.find('\n', start);
        all.push_back(Line{text.substr(start, end - start), loc});
        start = end + 1;
      }
    }
    for (const auto& g : m_Request.unit->globals) {
      if (!m_Globals.count(g.get())) continue;
      std::string decl = declarator(g->type, nameOf(g.get()));
      if (g->storage == StorageClass::Uniform) {
        all.push_back(Line{"uniform " + decl + ";", g->loc});
        // The pair of declaration and GLSL name is how the caller finds the uniform that belongs
        // to a Cg parameter.
        m_Out.uniforms.push_back(
            EmittedUniform{g.get(), m_Request.uniformPrefix + glslIdentifier(g->name)});
      } else if (g->storage == StorageClass::StaticConst && g->init) {
        all.push_back(Line{"const " + decl + " = " + expr(*g->init).text + ";", g->loc});
      } else {
        // Static variables are declared bare; those with an initialiser get their value at the
        // start of main().
        all.push_back(Line{decl + ";", g->loc});
      }
    }
    for (const EmittedUniform& u : m_ParamUniforms) {
      all.push_back(Line{"uniform " + declarator(u.decl->type, u.glslName) + ";", u.decl->loc});
      m_Out.uniforms.push_back(u);
    }
    // Functions follow the declarations they use, and main() follows the functions it calls.
    all.insert(all.end(), m_FunctionLines.begin(), m_FunctionLines.end());
    all.insert(all.end(), m_MainLines.begin(), m_MainLines.end());
    for (const Line& l : all) {
      m_Out.text += l.text + "\n";
      // Entry i belongs to output line i + 1, so the line number in a driver message leads back to
      // a Cg location. A Line whose text held a newline would shift all entries after it.
      m_Out.lines.push_back(l.loc);
    }
  }

  const EmitRequest& m_Request;
  EmittedShader& m_Out;
  Diagnostics& m_Diagnostics;
  Stage m_Stage;
  bool m_Failed = false;
  int m_Indent = 0;
  // The pointer sets answer membership questions only. Their order can differ from run to run, so
  // the loops that produce text go over the unit's own lists instead.
  std::set<const FunctionDecl*> m_Functions;
  // Functions being walked at the moment, outermost first; empty again when collectFunctions
  // returns to run.
  std::vector<const FunctionDecl*> m_CallPath;
  std::set<const VarDecl*> m_Globals;
  std::set<const StructDecl*> m_Structs;
  std::set<HelperUse> m_Helpers;
  std::set<std::string> m_Extensions;
  // Unbound uniform parameters in parameter order; assemble declares them after the globals.
  std::vector<EmittedUniform> m_ParamUniforms;
  std::vector<Line> m_FunctionLines;
  std::vector<Line> m_MainLines;
};

}  // namespace

std::string glslIdentifier(const std::string& name) {
  // Names that start with "cg_" are renamed as well, which keeps them apart from generated ones: a
  // Cg variable cg_result becomes cg_cg_result_. A reserved word such as texture becomes
  // cg_texture_, and other names pass unchanged, so the result is the same wherever a name is
  // used.
  bool reserved = name.compare(0, 3, "gl_") == 0 || name.compare(0, 3, "cg_") == 0 ||
                  isGlslBuiltinFunction(name);
  for (const char* r : kReserved) reserved = reserved || name == r;
  return reserved ? "cg_" + name + "_" : name;
}

// Text, lines and uniforms are appended to `out`, so it should arrive empty; after false its
// content is incomplete.
bool emitGlsl(const EmitRequest& request, EmittedShader& out, Diagnostics& diagnostics) {
  return Emitter(request, out, diagnostics).run();
}

}  // namespace Cg
