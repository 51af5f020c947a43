#pragma once
// The syntax tree of a Cg translation unit. Every node keeps its source location;
// the type checker fills `type` of every expression and wraps operands in
// Conversion nodes where Cg converts implicitly, so the emitter writes them out.
#include <memory>
#include <string>
#include <vector>

#include "platform/cg/SourceLocation.h"
#include "platform/cg/Type.h"

namespace Cg {

struct Expr;
struct Stmt;
struct VarDecl;
struct FunctionDecl;
struct Intrinsic;
using ExprPtr = std::unique_ptr<Expr>;
using StmtPtr = std::unique_ptr<Stmt>;

enum class ExprKind {
  IntLiteral,
  FloatLiteral,
  BoolLiteral,
  Name,         // text: identifier; var set by the checker
  Unary,        // text: "-", "+", "!", "~", "++", "--" (prefix); args[0]
  Postfix,      // text: "++", "--"; args[0]
  Binary,       // text: operator; args[0], args[1]
  Assign,       // text: "=", "+=", ...; args[0] target, args[1] value
  Conditional,  // args: condition, if true, if false
  Comma,        // args evaluated in order; the value is the last one
  Call,         // text: function name; args; func or intrinsic set by the checker
  Construct,    // targetType(args...)
  Cast,         // (targetType) args[0]
  Member,       // args[0].text: struct field or swizzle (swizzle filled)
  Index,        // args[0][args[1]]
  InitList,     // { args... }
  Conversion,   // implicit conversion of args[0] to `type` (made by the checker)
  StateValue    // an identifier naming a render/sampler state value (effects)
};

struct Expr {
  ExprKind kind;
  SourceLocation loc;
  std::string text;
  std::vector<ExprPtr> args;
  Type targetType;  // Construct, Cast; Assign: the wider type a compound assignment
                    // computes in (int op= float), else void
  Type type;        // filled by the checker
  double number = 0;
  long long integer = 0;
  const VarDecl* var = nullptr;
  const FunctionDecl* func = nullptr;
  const Intrinsic* intrinsic = nullptr;
  std::vector<int> swizzle;  // component indices of a swizzle
  bool isLValue = false;

  Expr(ExprKind k, SourceLocation l) : kind(k), loc(std::move(l)) {}
};

enum class StorageClass { Local, Uniform, Static, StaticConst, Parameter };
enum class ParamDirection { In, Out, InOut };

struct SamplerStateEntry {
  SourceLocation loc;
  std::string name;   // as written
  std::string value;  // identifier value as written ("Nearest"), or the texture name
};

struct VarDecl {
  SourceLocation loc;
  std::string name;
  Type type;
  StorageClass storage = StorageClass::Local;
  ParamDirection direction = ParamDirection::In;
  bool isConst = false;
  bool isUniformParam = false;  // `uniform` parameter of a function
  std::string semantic;         // upper case, "" if none
  ExprPtr init;
  bool hasSamplerState = false;
  std::vector<SamplerStateEntry> samplerStates;
  std::string glslName;  // set by the emitter's naming
};

struct StructDecl {
  SourceLocation loc;
  std::string name;
  std::vector<std::unique_ptr<VarDecl>> members;
  std::string glslName;
};

enum class StmtKind {
  Block,
  Declaration,
  Expression,
  If,
  For,
  While,
  DoWhile,
  Break,
  Continue,
  Return,
  Discard,
  Empty
};

struct Stmt {
  StmtKind kind;
  SourceLocation loc;
  std::vector<StmtPtr> body;                   // Block
  std::vector<std::unique_ptr<VarDecl>> vars;  // Declaration
  ExprPtr expr;       // Expression, Return value, If/While condition, For condition
  ExprPtr step;       // For
  StmtPtr init;       // For
  StmtPtr then;       // If, loops' body
  StmtPtr otherwise;  // If

  Stmt(StmtKind k, SourceLocation l) : kind(k), loc(std::move(l)) {}
};

struct FunctionDecl {
  SourceLocation loc;
  std::string name;
  Type returnType;
  std::string returnSemantic;
  std::vector<std::unique_ptr<VarDecl>> params;
  StmtPtr body;  // null for a prototype
  std::string glslName;
};

// One `NAME = VALUE;` or `VertexProgram = compile PROFILE f(args);` of a pass.
struct PassState {
  SourceLocation loc;
  std::string name;
  bool isCompile = false;
  std::string profile;
  std::string entry;
  std::vector<ExprPtr> compileArgs;
  ExprPtr value;
};

struct PassDecl {
  SourceLocation loc;
  std::string name;
  std::vector<PassState> states;
};

struct TechniqueDecl {
  SourceLocation loc;
  std::string name;
  std::vector<PassDecl> passes;
};

// Top-level items in source order, so the emitter can keep that order.
struct TopLevel {
  enum Kind { Struct, Variable, Function } kind;
  StructDecl* structDecl = nullptr;
  VarDecl* var = nullptr;
  FunctionDecl* function = nullptr;
};

struct TranslationUnit {
  std::vector<std::unique_ptr<StructDecl>> structs;
  std::vector<std::unique_ptr<VarDecl>> globals;
  std::vector<std::unique_ptr<FunctionDecl>> functions;
  std::vector<TechniqueDecl> techniques;
  std::vector<TopLevel> order;
};

}  // namespace Cg
