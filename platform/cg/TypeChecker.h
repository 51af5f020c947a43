#pragma once
// Gives every expression of a translation unit its Cg type, resolves names, calls
// (user overloads and intrinsics), and wraps operands in Conversion nodes wherever
// Cg converts implicitly and GLSL 1.20 would not. Errors go to the diagnostics;
// checking goes on after an error (the faulty expression gets the error type).
#include <map>
#include <string>
#include <vector>

#include "platform/cg/Ast.h"
#include "platform/cg/Diagnostics.h"

namespace Cg {

class TypeChecker {
 public:
  TypeChecker(TranslationUnit& unit, Diagnostics& diagnostics);

  // Checks the global initialisers and every function body.
  void run();

  // Checks `e` in global scope (a compile argument of a pass) and converts it to
  // `target`; false (with a message) if it cannot be converted.
  bool checkGlobalExpression(ExprPtr& e, const Type& target);

  // The cost of the implicit conversion from -> to (0 exact), or -1 if Cg refuses it.
  static int conversionCost(const Type& from, const Type& to);

 private:
  void checkFunction(FunctionDecl& f);
  void checkStatement(Stmt& s);
  void checkVarInit(VarDecl& v);
  void declare(VarDecl& v);
  const VarDecl* lookup(const std::string& name) const;

  void check(ExprPtr& e);
  void checkName(Expr& e);
  void checkUnary(ExprPtr& e);
  void checkBinary(ExprPtr& e);
  void checkAssign(ExprPtr& e);
  void checkConditional(Expr& e);
  void checkCall(ExprPtr& e);
  void checkUserCall(Expr& e);
  void checkIntrinsic(ExprPtr& e, const struct Intrinsic& in);
  void checkConstruct(Expr& e);
  void checkCast(Expr& e);
  void checkMember(Expr& e);
  void checkIndex(Expr& e);
  void checkInitList(ExprPtr& e, const Type& target);

  bool convert(ExprPtr& e, const Type& to, const std::string& what);
  bool convertToCondition(ExprPtr& e, const std::string& what);
  bool requireLValue(const Expr& e, const std::string& what);
  void error(const SourceLocation& loc, const std::string& text);

  TranslationUnit& m_Unit;
  Diagnostics& m_Diagnostics;
  std::map<std::string, VarDecl*> m_Globals;
  std::multimap<std::string, FunctionDecl*> m_Functions;
  std::vector<std::map<std::string, VarDecl*>> m_Scopes;
  FunctionDecl* m_Function = nullptr;
  int m_LoopDepth = 0;
};

// Wraps `e` in a Conversion node of type `to` (no check).
void wrapConversion(ExprPtr& e, const Type& to);

}  // namespace Cg
