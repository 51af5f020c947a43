/*
 * Gives each expression of a translation unit its type and makes Cg's implicit conversions
 * explicit as Conversion nodes. The run goes through the top-level items in source order, from
 * functions to statements to expressions, and types operands before the operators that use them. A
 * failed expression gets the error type, which later checks accept silently, so one mistake tends
 * to give one message. Names resolve through a stack of scopes and then the globals. Some checks
 * rewrite the tree, turning % into a call of fmod and number lists into constructors.
 */
#include "platform/cg/TypeChecker.h"

#include "platform/cg/Intrinsics.h"

namespace Cg {

namespace {

// The wider base wins, in the order float, int, bool; two bools stay bool, which lets checkBinary
// refuse arithmetic on them.
Base promoteBase(Base a, Base b) {
  if (a == Base::Float || b == Base::Float) return Base::Float;
  if (a == Base::Int || b == Base::Int) return Base::Int;
  return Base::Bool;
}

// The shape two operands of a component-wise operator combine to.
bool combinedShape(const Type& a, const Type& b, Type& result) {
  // A scalar takes the other operand's shape, and two vectors or two matrices are cut to the
  // smaller size in each dimension: float4 with float3 gives float3. A vector with a matrix has no
  // common shape.
  if (!a.isNumeric() || !b.isNumeric()) return false;
  Base base = promoteBase(a.base, b.base);
  if (a.isScalar())
    result = b;
  else if (b.isScalar())
    result = a;
  else if (a.isVector() && b.isVector())
    result = Type::vector(base, std::min(a.size, b.size));
  else if (a.isMatrix() && b.isMatrix())
    result = Type::matrix(base, std::min(a.rows, b.rows), std::min(a.size, b.size));
  else
    return false;
  if (result.size == 1 && result.rows == 0) result = Type::scalar(base);
  // Needed because the scalar cases copy the other operand whole, base included: a float with an
  // int3 must give float3, not int3.
  result.base = base;
  return true;
}

// The component `c` names and its set (0: xyzw, 1: rgba); false if it names none.
bool isSwizzleChar(char c, int& index, int& set) {
  static const char* const sets[] = {"xyzw", "rgba"};
  for (set = 0; set < 2; ++set)
    for (index = 0; index < 4; ++index)
      if (sets[set][index] == c) return true;
  return false;
}

// True if `e` may change a variable or call a function when evaluated.
bool hasSideEffects(const Expr& e) {
  // A call counts whatever it calls, built-in functions included, so the answer may be true for a
  // harmless expression.
  if (e.kind == ExprKind::Assign || e.kind == ExprKind::Postfix || e.kind == ExprKind::Call ||
      (e.kind == ExprKind::Unary && (e.text == "++" || e.text == "--")))
    return true;
  for (const auto& a : e.args)
    if (hasSideEffects(*a)) return true;
  return false;
}

}  // namespace

// Puts a Conversion node between an expression and its parent. The old node keeps its heap address
// as the child, so references into it stay valid, while `e` now names the wrapper.
void wrapConversion(ExprPtr& e, const Type& to) {
  auto c = std::make_unique<Expr>(ExprKind::Conversion, e->loc);
  c->type = to;
  c->args.push_back(std::move(e));
  e = std::move(c);
}

TypeChecker::TypeChecker(TranslationUnit& unit, Diagnostics& diagnostics)
    : m_Unit(unit), m_Diagnostics(diagnostics) {}

void TypeChecker::error(const SourceLocation& loc, const std::string& text) {
  m_Diagnostics.error(loc, text);
}

// Ranks implicit conversions for overload choice: 0 for none, -1 for impossible. A new base costs
// 1, spreading a scalar 2 and dropping components 3, so int to float4 is 1 + 2 = 3 and float4 to
// int3 is 1 + 3 = 4.
int TypeChecker::conversionCost(const Type& from, const Type& to) {
  // An error type converts for free, which keeps a mistake already reported from causing another
  // message.
  if (from.isError() || to.isError()) return 0;
  if (from == to) return 0;
  // Structs, samplers and arrays convert just to the identical type, which the line above has
  // accepted.
  if (!from.isNumeric() || !to.isNumeric()) return -1;
  int cost = from.base != to.base ? 1 : 0;
  if (from.isScalar()) return to.isScalar() ? cost : cost + 2;
  if (from.isVector()) {
    // A vector may lose components but not gain them, and dropping to a scalar is allowed because
    // a scalar has size 1.
    if (to.isMatrix() || to.size > from.size) return -1;
    return cost + (to.size < from.size ? 3 : 0);
  }
  if (!to.isMatrix() || to.rows > from.rows || to.size > from.size) return -1;
  return cost + ((to.rows != from.rows || to.size != from.size) ? 3 : 0);
}

bool TypeChecker::convert(ExprPtr& e, const Type& to, const std::string& what) {
  const Type& from = e->type;
  // True here means there is nothing more to report, not that the expression is good. A caller
  // that needs to know about errors has to look at the type or the diagnostics.
  if (from.isError() || to.isError()) return true;
  // A list has no type of its own until its target is known, so it is checked here against `to`
  // instead of being converted.
  if (e->kind == ExprKind::InitList) {
    checkInitList(e, to);
    return !e->type.isError();
  }
  int cost = conversionCost(from, to);
  if (cost < 0) {
    error(e->loc, "cannot convert " + cgTypeName(from) + " to " + cgTypeName(to) + " in " + what);
    return false;
  }
  // Equal types cost 0 and leave the tree as it is; a wrapper appears just where the value
  // changes.
  if (cost > 0) wrapConversion(e, to);
  return true;
}

bool TypeChecker::convertToCondition(ExprPtr& e, const std::string& what) {
  if (e->type.isError()) return true;
  // Tested before convert, which would otherwise accept a float3 by dropping all but its first
  // component.
  if (!e->type.isScalar()) {
    error(e->loc, what + " must be a scalar, not " + cgTypeName(e->type));
    return false;
  }
  return convert(e, Type::scalar(Base::Bool), what);
}

bool TypeChecker::requireLValue(const Expr& e, const std::string& what) {
  // An expression with the error type was reported before, so the answer is false without a second
  // message.
  if (e.type.isError()) return false;
  if (!e.isLValue) {
    error(e.loc, what + " needs a variable that may be written");
    return false;
  }
  return true;
}

void TypeChecker::run() {
  // All functions are entered before the first body is checked, so a call may come before the
  // definition. Overloads share a name and are kept side by side.
  for (auto& f : m_Unit.functions) m_Functions.emplace(f->name, f.get());
  for (TopLevel& item : m_Unit.order) {
    if (item.kind == TopLevel::Variable) {
      VarDecl& v = *item.var;
      if (v.type.base == Base::Void) error(v.loc, "variable '" + v.name + "' cannot be void");
      if (v.storage == StorageClass::Uniform && v.type.isStruct())
        error(v.loc, "uniform '" + v.name + "' of struct type is not supported");
      if (v.storage == StorageClass::Uniform && v.type.isArray() && !v.type.element().isNumeric())
        error(v.loc, "uniform array '" + v.name + "' must hold numbers");
      if (v.hasSamplerState && !v.type.isSampler())
        error(v.loc, "sampler_state on '" + v.name + "', which is not a sampler");
      // The initialiser is checked before the name is entered, so a global cannot refer to itself.
      // As globals are added in source order, a function body sees only those declared above it.
      checkVarInit(v);
      if (m_Globals.count(v.name)) error(v.loc, "redefinition of '" + v.name + "'");
      m_Globals[v.name] = &v;
    } else if (item.kind == TopLevel::Function) {
      checkFunction(*item.function);
    }
  }
}

bool TypeChecker::checkGlobalExpression(ExprPtr& e, const Type& target) {
  // Success is measured by whether messages were added. The result of convert would not do, since
  // it is true for an expression that check has already found wrong.
  size_t before = m_Diagnostics.lines().size();
  check(e);
  convert(e, target, "compile argument");
  return m_Diagnostics.lines().size() == before;
}

// Needs an open scope. Only the innermost one is searched for duplicates, so an inner block may
// hide an outer name; after a redefinition the later variable is the one found.
void TypeChecker::declare(VarDecl& v) {
  auto& scope = m_Scopes.back();
  if (scope.count(v.name)) error(v.loc, "redefinition of '" + v.name + "'");
  scope[v.name] = &v;
}

const VarDecl* TypeChecker::lookup(const std::string& name) const {
  // Goes from the innermost scope outwards, so the nearest declaration wins. With no scope open
  // only the globals are left.
  for (auto s = m_Scopes.rbegin(); s != m_Scopes.rend(); ++s) {
    auto found = s->find(name);
    if (found != s->end()) return found->second;
  }
  auto g = m_Globals.find(name);
  return g == m_Globals.end() ? nullptr : g->second;
}

void TypeChecker::checkVarInit(VarDecl& v) {
  if (!v.init) return;
  if (v.init->kind == ExprKind::InitList) {
    checkInitList(v.init, v.type);
    // A negative arraySize stands for an array declared without a size. It takes the length of its
    // list: {1, 2, 3} makes it 3. A failed list leaves the size negative for the caller to handle.
    if (v.type.arraySize < 0 && !v.init->type.isError()) v.type = v.init->type;
    return;
  }
  if (v.type.arraySize < 0) {
    error(v.loc, "array '" + v.name + "' without size needs an initialiser list");
    return;
  }
  check(v.init);
  convert(v.init, v.type, "initialisation of '" + v.name + "'");
}

void TypeChecker::checkFunction(FunctionDecl& f) {
  // A prototype has nothing to check here; it still takes part in overload choice through
  // m_Functions.
  if (!f.body) return;
  // Return statements read their expected type from m_Function, so it must be set for as long as
  // the body is being checked.
  m_Function = &f;
  // Parameters get a scope of their own. A body block opens another inside it, so a local there
  // may hide a parameter.
  m_Scopes.emplace_back();
  for (auto& p : f.params) {
    if (p->type.base == Base::Void) error(p->loc, "parameter '" + p->name + "' cannot be void");
    if (p->type.arraySize < 0) error(p->loc, "parameter '" + p->name + "' needs an array size");
    declare(*p);
  }
  checkStatement(*f.body);
  m_Scopes.pop_back();
  m_Function = nullptr;
}

void TypeChecker::checkStatement(Stmt& s) {
  switch (s.kind) {
    case StmtKind::Block:
      m_Scopes.emplace_back();
      for (auto& b : s.body) checkStatement(*b);
      m_Scopes.pop_back();
      break;
    case StmtKind::Declaration:
      for (auto& v : s.vars) {
        if (v->type.base == Base::Void) error(v->loc, "variable '" + v->name + "' cannot be void");
        if (v->type.isSampler()) error(v->loc, "local sampler '" + v->name + "' is not supported");
        // Comes before declare, so in float x = x the right side finds an outer x or none at all.
        checkVarInit(*v);
        // An array still without a size becomes an error type, so later uses of its name stay
        // quiet.
        if (v->type.arraySize < 0) v->type = Type::error();
        declare(*v);
      }
      break;
    case StmtKind::Expression: check(s.expr); break;
    case StmtKind::If:
      check(s.expr);
      convertToCondition(s.expr, "condition of if");
      checkStatement(*s.then);
      if (s.otherwise) checkStatement(*s.otherwise);
      break;
    case StmtKind::For:
      // The scope covers the whole loop: a variable from the init part is visible in the
      // condition, the step and the body, and ends with the loop.
      m_Scopes.emplace_back();
      if (s.init) checkStatement(*s.init);
      if (s.expr) {
        check(s.expr);
        convertToCondition(s.expr, "condition of for");
      }
      if (s.step) check(s.step);
      // Counts nesting rather than keeping a flag, so a break after an inner loop still knows that
      // it is inside the outer one.
      ++m_LoopDepth;
      checkStatement(*s.then);
      --m_LoopDepth;
      m_Scopes.pop_back();
      break;
    case StmtKind::While:
    case StmtKind::DoWhile:
      check(s.expr);
      convertToCondition(
          s.expr, s.kind == StmtKind::While ? "condition of while" : "condition of do-while");
      ++m_LoopDepth;
      checkStatement(*s.then);
      --m_LoopDepth;
      break;
    case StmtKind::Break:
    case StmtKind::Continue:
      if (m_LoopDepth == 0)
        error(s.loc,
              std::string(s.kind == StmtKind::Break ? "break" : "continue") + " outside a loop");
      break;
    case StmtKind::Return:
      if (s.expr) {
        check(s.expr);
        // The type is needed even if it is then refused: check runs first, so errors inside the
        // returned expression are reported as well.
        if (m_Function->returnType.base == Base::Void)
          error(s.loc, "void function '" + m_Function->name + "' returns a value");
        else
          convert(s.expr, m_Function->returnType, "return value");
      } else if (m_Function->returnType.base != Base::Void) {
        error(s.loc, "function '" + m_Function->name + "' must return a value");
      }
      break;
    case StmtKind::Discard:
    case StmtKind::Empty: break;
  }
}

// Takes the owning pointer by reference because a check may put a Conversion node in its place.
// Operands are checked first in each case that has them, so a parent can rely on their types.
void TypeChecker::check(ExprPtr& e) {
  Expr& x = *e;
  switch (x.kind) {
    case ExprKind::IntLiteral: x.type = Type::scalar(Base::Int); break;
    case ExprKind::FloatLiteral: x.type = Type::scalar(Base::Float); break;
    case ExprKind::BoolLiteral: x.type = Type::scalar(Base::Bool); break;
    case ExprKind::Name: checkName(x); break;
    case ExprKind::Unary:
    case ExprKind::Postfix: checkUnary(e); break;
    case ExprKind::Binary: checkBinary(e); break;
    case ExprKind::Assign: checkAssign(e); break;
    case ExprKind::Conditional: checkConditional(x); break;
    case ExprKind::Comma:
      for (auto& a : x.args) check(a);
      x.type = x.args.back()->type;
      break;
    case ExprKind::Call: checkCall(e); break;
    case ExprKind::Construct: checkConstruct(x); break;
    case ExprKind::Cast: checkCast(x); break;
    case ExprKind::Member: checkMember(x); break;
    case ExprKind::Index: checkIndex(x); break;
    case ExprKind::InitList:
      // Declarations and nested lists call checkInitList directly; a list that arrives here stands
      // where no target type exists.
      error(x.loc, "an initialiser list is only allowed in a declaration");
      x.type = Type::error();
      break;
    case ExprKind::Conversion:
    // Left as they are: a Conversion was given its type when the checker made it.
    case ExprKind::StateValue: break;
  }
}

void TypeChecker::checkName(Expr& e) {
  const VarDecl* v = lookup(e.text);
  if (!v) {
    error(e.loc, "undeclared identifier '" + e.text + "'");
    e.type = Type::error();
    return;
  }
  e.var = v;
  e.type = v->type;
  // The root of the writable flag: members, swizzles and indexing inherit it from the variable.
  // Constants, uniforms and samplers are read-only, and so is each part of them.
  e.isLValue = !v->isConst && v->storage != StorageClass::Uniform &&
               v->storage != StorageClass::StaticConst && !v->type.isSampler();
}

void TypeChecker::checkUnary(ExprPtr& e) {
  Expr& x = *e;
  check(x.args[0]);
  const Type& t = x.args[0]->type;
  if (t.isError()) {
    x.type = t;
    return;
  }
  const std::string& op = x.text;
  if (op == "~") {
    error(x.loc, "operator '~' is not supported by GLSL 1.20");
    x.type = Type::error();
    return;
  }
  if (!t.isNumeric()) {
    error(x.loc, "operator '" + op + "' needs a number, not " + cgTypeName(t));
    x.type = Type::error();
    return;
  }
  if (op == "!") {
    if (t.isMatrix()) {
      error(x.loc, "operator '!' on a matrix");
      x.type = Type::error();
      return;
    }
    // Keeps the shape and works per component, so ! on a float3 converts the operand to bool3 and
    // gives a bool3.
    x.type = t.withBase(Base::Bool);
    convert(x.args[0], x.type, "operand of '!'");
    return;
  }
  // The result is not used: after the message the expression keeps its number type and checking
  // goes on around it.
  if (op == "++" || op == "--") requireLValue(*x.args[0], "operator '" + op + "'");
  if (t.base == Base::Bool) {
    error(x.loc, "operator '" + op + "' on bool");
    x.type = Type::error();
    return;
  }
  x.type = t;
}

void TypeChecker::checkBinary(ExprPtr& e) {
  Expr& x = *e;
  check(x.args[0]);
  check(x.args[1]);
  const Type a = x.args[0]->type, b = x.args[1]->type;
  if (a.isError() || b.isError()) {
    x.type = Type::error();
    return;
  }
  const std::string& op = x.text;
  if (op == "&" || op == "|" || op == "^" || op == "<<" || op == ">>") {
    error(x.loc, "bitwise operator '" + op + "' is not supported by GLSL 1.20");
    x.type = Type::error();
    return;
  }
  if (op == "&&" || op == "||") {
    bool ok = convertToCondition(x.args[0], "operand of '" + op + "'");
    // The call stands before && ok so that the right operand is checked and converted even if the
    // left one has failed.
    ok = convertToCondition(x.args[1], "operand of '" + op + "'") && ok;
    x.type = ok ? Type::scalar(Base::Bool) : Type::error();
    return;
  }
  Type shape;
  if (!combinedShape(a, b, shape)) {
    error(x.loc, "operator '" + op + "' cannot combine " + cgTypeName(a) + " and " + cgTypeName(b));
    x.type = Type::error();
    return;
  }
  bool comparison = op == "<" || op == ">" || op == "<=" || op == ">=" || op == "==" || op == "!=";
  if (comparison) {
    if (shape.isMatrix()) {
      error(x.loc, "comparison of matrices");
      x.type = Type::error();
      return;
    }
    // Ordering two bools is done on integers, so false < true compares 0 with 1. Equality can stay
    // on bool.
    if (shape.base == Base::Bool && op != "==" && op != "!=") shape.base = Base::Int;
    // Both sides take the full common shape here, scalars included: a float4 compared with a
    // float3 is cut to float3 and the result is a bool3.
    convert(x.args[0], shape, "comparison");
    convert(x.args[1], shape, "comparison");
    x.type = shape.withBase(Base::Bool);
    return;
  }
  // Only two bools end up here; with true + 1 the common base is already int.
  if (shape.base == Base::Bool) {
    error(x.loc, "arithmetic operator '" + op + "' on bool");
    x.type = Type::error();
    return;
  }
  if (op == "%") {
    // Cg's % keeps the sign of the dividend, like fmod; GLSL 1.20 has no %.
    Type floatShape = shape.withBase(Base::Float);
    if (shape.isMatrix()) {
      error(x.loc, "operator '%' on a matrix");
      x.type = Type::error();
      return;
    }
    convert(x.args[0], floatShape, "operand of '%'");
    convert(x.args[1], floatShape, "operand of '%'");
    // The node itself becomes the call, keeping its two operands as arguments. It does not pass
    // through checkIntrinsic, so intrinsic and type are filled in by hand.
    x.kind = ExprKind::Call;
    x.text = "fmod";
    x.intrinsic = findIntrinsic("fmod");
    x.type = floatShape;
    // fmod works in float, so an integer % is converted back: 7 % 3 becomes int(fmod(7.0, 3.0)),
    // which is 1.
    if (shape.base == Base::Int) wrapConversion(e, shape);
    return;
  }
  // Operands keep a scalar form where GLSL accepts vector op scalar.
  for (int i = 0; i < 2; ++i) {
    const Type& t = x.args[i]->type;
    Type target = t.isScalar() ? Type::scalar(shape.base) : shape;
    // In 2 * v with v a float3, the 2 becomes a float scalar and v is untouched. In float4 +
    // float3 the first operand is cut to float3.
    convert(x.args[i], target, "operand of '" + op + "'");
  }
  x.type = shape;
}

void TypeChecker::checkAssign(ExprPtr& e) {
  Expr& x = *e;
  check(x.args[0]);
  check(x.args[1]);
  const Type target = x.args[0]->type;
  if (target.isError() || x.args[1]->type.isError()) {
    x.type = Type::error();
    return;
  }
  requireLValue(*x.args[0], "assignment");
  // The value of an assignment has the target's type. It is set before the remaining checks, so a
  // refused assignment does not spoil the expression around it.
  x.type = target;
  if (x.text == "=") {
    if (target.isSampler()) error(x.loc, "samplers cannot be assigned");
    // The right side adapts to the target and not the other way round: a float4 assigned to a
    // float3 loses its last component, while a float3 cannot fill a float4.
    convert(x.args[1], target, "assignment");
    return;
  }
  std::string op = x.text.substr(0, x.text.size() - 1);
  if (op == "%" || op == "&" || op == "|" || op == "^" || op == "<<" || op == ">>") {
    error(x.loc, "operator '" + x.text + "' is not supported by GLSL 1.20");
    return;
  }
  if (!target.isNumeric() || target.base == Base::Bool) {
    error(x.loc, "operator '" + x.text + "' needs a number, not " + cgTypeName(target));
    return;
  }
  // On two matrices GLSL's *= is the algebraic product, not a product of components.
  if (target.isMatrix() && op == "*") {
    error(x.loc, "operator '*=' on a matrix is not supported");
    return;
  }
  const Type& value = x.args[1]->type;
  if (target.base == Base::Int && value.base == Base::Float) {
    // Cg computes int op= float in float and converts the result back: i *= 0.5 of
    // i = 3 gives 1. The emitter writes t = int(float(t) op v), naming t twice.
    if (hasSideEffects(*x.args[0])) {
      error(x.loc,
            "operator '" + x.text + "' of a float into an int needs a target without side effects");
      return;
    }
    // targetType tells the emitter to compute in float. A scalar value stays scalar and a vector
    // takes the target's shape, so an int3 *= float keeps one float on the right.
    x.targetType = target.withBase(Base::Float);
    convert(x.args[1], value.isScalar() ? Type::scalar(Base::Float) : x.targetType,
            "operand of '" + x.text + "'");
    return;
  }
  // The target's base decides, as the result is stored there: float3 += int turns the int into a
  // float scalar, and a longer vector is cut to the target's size.
  convert(x.args[1], value.isScalar() ? Type::scalar(target.base) : target,
          "operand of '" + x.text + "'");
}

void TypeChecker::checkConditional(Expr& x) {
  for (auto& a : x.args) check(a);
  const Type c = x.args[0]->type, a = x.args[1]->type, b = x.args[2]->type;
  if (c.isError() || a.isError() || b.isError()) {
    x.type = Type::error();
    return;
  }
  if (c.isVector()) {
    // Component-wise selection: both branches become vectors of the condition's size.
    Type shape;
    // The branches may be longer than the condition but not shorter, except that two scalars are
    // spread. A bool3 condition over float4 and float gives float3.
    if (!combinedShape(a, b, shape) || shape.isMatrix() ||
        (shape.isVector() && shape.size < c.size)) {
      error(x.loc, "?: with a " + cgTypeName(c) + " condition cannot select between " +
                       cgTypeName(a) + " and " + cgTypeName(b));
      x.type = Type::error();
      return;
    }
    shape = Type::vector(shape.base, c.size);
    convert(x.args[0], Type::vector(Base::Bool, c.size), "condition of ?:");
    convert(x.args[1], shape, "branch of ?:");
    convert(x.args[2], shape, "branch of ?:");
    x.type = shape;
    return;
  }
  convertToCondition(x.args[0], "condition of ?:");
  // Equal types need no common shape, which lets structs, for example, be selected although
  // combinedShape accepts numbers only.
  if (a == b) {
    x.type = a;
    return;
  }
  Type shape;
  if (!combinedShape(a, b, shape)) {
    error(x.loc, "branches of ?: differ: " + cgTypeName(a) + " and " + cgTypeName(b));
    x.type = Type::error();
    return;
  }
  convert(x.args[1], shape, "branch of ?:");
  convert(x.args[2], shape, "branch of ?:");
  x.type = shape;
}

void TypeChecker::checkCall(ExprPtr& e) {
  Expr& x = *e;
  for (auto& a : x.args) check(a);
  // Stops before overload choice, where an argument of error type would cost 0 and match each
  // parameter.
  for (auto& a : x.args)
    if (a->type.isError()) {
      x.type = Type::error();
      return;
    }
  // A declared function hides a built-in one of the same name completely: if no overload fits, the
  // built-in function is not tried.
  if (m_Functions.count(x.text)) {
    checkUserCall(x);
    return;
  }
  if (const Intrinsic* in = findIntrinsic(x.text)) {
    checkIntrinsic(e, *in);
    return;
  }
  error(x.loc, "'" + x.text + "' is neither a declared function nor a supported intrinsic");
  x.type = Type::error();
}

void TypeChecker::checkUserCall(Expr& x) {
  // Pick the overload with the cheapest conversions; out arguments must match.
  FunctionDecl* best = nullptr;
  int bestCost = -1;
  auto range = m_Functions.equal_range(x.text);
  for (auto it = range.first; it != range.second; ++it) {
    FunctionDecl* f = it->second;
    if (f->params.size() != x.args.size()) continue;
    int total = 0;
    for (size_t i = 0; i < x.args.size() && total >= 0; ++i) {
      // A call with an int rates f(float) at 1 and f(float3) at 3, so f(float) is taken.
      int c = conversionCost(x.args[i]->type, f->params[i]->type);
      // A value written by the function must go back into the variable unchanged, so an out or
      // inout argument has to have exactly the parameter's type.
      if (f->params[i]->direction != ParamDirection::In && c != 0) c = -1;
      total = c < 0 ? -1 : total + c;
    }
    // The strict comparison keeps the first of several equally cheap overloads; an ambiguous call
    // is not an error.
    if (total >= 0 && (bestCost < 0 || total < bestCost)) {
      best = f;
      bestCost = total;
    }
  }
  if (!best) {
    std::string args;
    for (auto& a : x.args) args += (args.empty() ? "" : ", ") + cgTypeName(a->type);
    error(x.loc, "no overload of '" + x.text + "' takes (" + args + ")");
    x.type = Type::error();
    return;
  }
  // Functions from prototypes resolve to their definition.
  if (!best->body)
    for (auto it = range.first; it != range.second; ++it)
      if (it->second->body && it->second->params.size() == best->params.size()) {
        // The definition is recognised by its parameter types, not by conversion costs. If none is
        // found, the call stays attached to the prototype.
        bool same = true;
        for (size_t i = 0; i < best->params.size(); ++i)
          same = same && it->second->params[i]->type == best->params[i]->type;
        if (same) best = it->second;
      }
  for (size_t i = 0; i < x.args.size(); ++i) {
    if (best->params[i]->direction != ParamDirection::In)
      requireLValue(*x.args[i], "out argument of '" + x.text + "'");
    // Out arguments matched at cost 0, so no Conversion is put around them and they remain plain
    // variables.
    convert(x.args[i], best->params[i]->type,
            "argument " + std::to_string(i + 1) + " of '" + x.text + "'");
  }
  x.func = best;
  x.type = best->returnType;
}

void TypeChecker::checkIntrinsic(ExprPtr& e, const Intrinsic& in) {
  Expr& x = *e;
  x.intrinsic = &in;
  // Starts as the error type, so each early return below leaves the call marked as failed.
  x.type = Type::error();
  auto fail = [&](const std::string& message) {
    error(x.loc, "'" + x.text + "': " + message);
    x.type = Type::error();
  };
  // Tested first because the cases below index the arguments directly, up to the third one.
  if (static_cast<int>(x.args.size()) != in.arity) {
    fail("takes " + std::to_string(in.arity) + " arguments, " + std::to_string(x.args.size()) +
         " given");
    return;
  }
  for (auto& a : x.args)
    if (!a->type.isNumeric() && in.shape != IntrinsicShape::Texture) {
      fail("argument of type " + cgTypeName(a->type) + " is not a number");
      return;
    }
  switch (in.shape) {
    case IntrinsicShape::Componentwise:
    case IntrinsicShape::ToScalar:
    case IntrinsicShape::ToBool:
    case IntrinsicShape::Clip:
    case IntrinsicShape::Sincos: {
      // One common float shape: the smallest vector among vector arguments.
      int size = 1;
      bool allInt = true;
      for (auto& a : x.args) {
        if (a->type.isMatrix()) {
          fail("matrix arguments are not supported");
          return;
        }
        // Size 1 means that no vector was seen yet, so scalars do not shrink the result: float4,
        // float3 and float give 4, then 3, and stay at 3.
        if (a->type.isVector()) size = size == 1 ? a->type.size : std::min(size, a->type.size);
        allInt = allInt && a->type.base == Base::Int;
      }
      Type common = size == 1 ? Type::scalar(Base::Float) : Type::vector(Base::Float, size);
      if (in.shape == IntrinsicShape::Sincos) {
        for (int i = 1; i < 3; ++i) {
          requireLValue(*x.args[i], "out argument of 'sincos'");
          // The common shape is taken from all three arguments. A float4 angle with float3 outputs
          // works and is cut, but a float2 angle gives float2 and the outputs no longer match.
          if (x.args[i]->type != common) {
            fail("out arguments must be " + cgTypeName(common));
            return;
          }
        }
        convert(x.args[0], common, "argument of 'sincos'");
        x.type = Type::scalar(Base::Void);
        return;
      }
      for (auto& a : x.args) convert(a, common, "argument of '" + x.text + "'");
      if (in.shape == IntrinsicShape::ToScalar)
        x.type = Type::scalar(Base::Float);
      else if (in.shape == IntrinsicShape::ToBool)
        x.type = common.withBase(Base::Bool);
      else if (in.shape == IntrinsicShape::Clip)
        x.type = Type::scalar(Base::Void);
      else
        x.type = common;
      // The call is computed in float; if all arguments were int and the intrinsic keeps ints, its
      // result is converted back. `e` is then the wrapper and `x` still the call.
      if (in.keepInt && allInt) wrapConversion(e, common.withBase(Base::Int));
      return;
    }
    case IntrinsicShape::Refract: {
      const Type i = x.args[0]->type, n = x.args[1]->type, eta = x.args[2]->type;
      if (i.isMatrix() || n.isMatrix() || !eta.isScalar()) {
        fail("takes two vectors and a scalar ratio, not (" + cgTypeName(i) + ", " + cgTypeName(n) +
             ", " + cgTypeName(eta) + ")");
        return;
      }
      // Only the two vectors decide the size, as the ratio stays a scalar: float4 and float3 give
      // float3.
      int size = std::min(i.size, n.size);
      Type common = size == 1 ? Type::scalar(Base::Float) : Type::vector(Base::Float, size);
      convert(x.args[0], common, "argument of 'refract'");
      convert(x.args[1], common, "argument of 'refract'");
      convert(x.args[2], Type::scalar(Base::Float), "argument of 'refract'");
      x.type = common;
      return;
    }
    case IntrinsicShape::Cross:
      // A float4 loses its last component and a scalar is spread. A float2 is reported by convert,
      // and the result type is float3 all the same.
      for (auto& a : x.args) convert(a, Type::vector(Base::Float, 3), "argument of 'cross'");
      x.type = Type::vector(Base::Float, 3);
      return;
    case IntrinsicShape::Transpose: {
      const Type t = x.args[0]->type;
      if (!t.isMatrix()) {
        fail("needs a matrix");
        return;
      }
      convert(x.args[0], t.withBase(Base::Float), "argument of 'transpose'");
      // Rows and columns change places, so a float2x3 gives a float3x2.
      x.type = Type::matrix(Base::Float, t.size, t.rows);
      return;
    }
    case IntrinsicShape::AnyAll:
      if (x.args[0]->type.isMatrix()) {
        fail("matrix arguments are not supported");
        return;
      }
      // The argument is not converted and reaches the emitter with its own base.
      x.type = Type::scalar(Base::Bool);
      return;
    case IntrinsicShape::Mul: {
      const Type a = x.args[0]->type, b = x.args[1]->type;
      if (a.isMatrix() && b.isMatrix()) {
        // Columns on the left must equal rows on the right: float3x4 by float4x2 gives float3x2.
        // Unlike the component-wise operators, nothing is cut to fit.
        if (a.size != b.rows) {
          fail("cannot multiply " + cgTypeName(a) + " by " + cgTypeName(b));
          return;
        }
        convert(x.args[0], a.withBase(Base::Float), "argument of 'mul'");
        convert(x.args[1], b.withBase(Base::Float), "argument of 'mul'");
        x.type = Type::matrix(Base::Float, a.rows, b.size);
      } else if (a.isMatrix() && (b.isVector() || b.isScalar())) {
        // The vector needs one component per column and extra ones are dropped. A float3x4 takes a
        // float4 and gives a float3, one component per row.
        if (b.size < a.size) {
          fail("cannot multiply " + cgTypeName(a) + " by " + cgTypeName(b));
          return;
        }
        convert(x.args[0], a.withBase(Base::Float), "argument of 'mul'");
        convert(x.args[1], Type::vector(Base::Float, a.size), "argument of 'mul'");
        x.type = Type::vector(Base::Float, a.rows);
      } else if ((a.isVector() || a.isScalar()) && b.isMatrix()) {
        // With the vector on the left it is matched against the rows: a float3 by a float3x4 gives
        // a float4, one component per column.
        if (a.size < b.rows) {
          fail("cannot multiply " + cgTypeName(a) + " by " + cgTypeName(b));
          return;
        }
        convert(x.args[0], Type::vector(Base::Float, b.rows), "argument of 'mul'");
        convert(x.args[1], b.withBase(Base::Float), "argument of 'mul'");
        x.type = Type::vector(Base::Float, b.size);
      } else {
        fail("needs a matrix operand");
        return;
      }
      return;
    }
    case IntrinsicShape::Texture: {
      const Type s = x.args[0]->type;
      if (s.base != in.sampler || s.isArray()) {
        Type wanted = Type::scalar(in.sampler);
        fail("first argument must be " + cgTypeName(wanted) + ", not " + cgTypeName(s));
        return;
      }
      const Type c = x.args[1]->type;
      int size = c.isScalar() ? 1 : c.isVector() ? c.size : 0;
      // Projective lookups are recognised by their GLSL name. On a 2D sampler they take three
      // components as well as the listed count, as texture2DProj accepts both vec3 and vec4.
      bool proj = std::string(in.glsl).find("Proj") != std::string::npos;
      bool ok = size == in.coordSize || (proj && in.sampler == Base::Sampler2D && size == 3);
      if (!ok) {
        // A coordinate that is too long gets its own message, since Cg uses the extra components
        // for other forms of the call.
        if (size > in.coordSize)
          fail("the form with a " + cgTypeName(c) +
               " coordinate (shadow compare or derivatives) is not supported");
        else
          fail("coordinate must have " + std::to_string(in.coordSize) + " components, not " +
               cgTypeName(c));
        return;
      }
      convert(x.args[1], size == 1 ? Type::scalar(Base::Float) : Type::vector(Base::Float, size),
              "texture coordinate");
      x.type = Type::vector(Base::Float, 4);
      return;
    }
  }
}

void TypeChecker::checkConstruct(Expr& x) {
  for (auto& a : x.args) check(a);
  const Type& t = x.targetType;
  x.type = t;
  for (auto& a : x.args)
    if (a->type.isError()) {
      x.type = Type::error();
      return;
    }
  if (!t.isNumeric()) {
    error(x.loc, "cannot construct " + cgTypeName(t));
    x.type = Type::error();
    return;
  }
  if (t.isMatrix() && t.base != Base::Float) {
    error(x.loc, cgTypeName(t) + " matrices are not supported");
    x.type = Type::error();
    return;
  }
  // A single scalar fills the whole type, as in float3(1). Lists of numbers come through here too,
  // so float4 v = {0} sets all four components.
  if (x.args.size() == 1 && x.args[0]->type.isScalar()) return;
  if (x.args.size() == 1 && t.isMatrix() && x.args[0]->type.isMatrix()) {
    // A matrix may be built from one at least as large in both dimensions, such as float3x3 from
    // float4x4.
    if (conversionCost(x.args[0]->type, t) < 0) {
      error(x.loc, "cannot construct " + cgTypeName(t) + " from " + cgTypeName(x.args[0]->type));
      x.type = Type::error();
    }
    return;
  }
  int total = 0;
  for (auto& a : x.args) {
    if (!a->type.isNumeric()) {
      error(a->loc, "constructor argument of type " + cgTypeName(a->type));
      x.type = Type::error();
      return;
    }
    total += a->type.components();
  }
  // The count must match exactly: float4(v.xy, 0, 1) has 2 + 1 + 1 = 4. Hence float3 of a float4
  // is refused as a constructor, while the cast form is accepted.
  if (total != t.components()) {
    error(x.loc, cgTypeName(t) + " needs " + std::to_string(t.components()) + " components, " +
                     std::to_string(total) + " given");
    x.type = Type::error();
  }
}

void TypeChecker::checkCast(Expr& x) {
  check(x.args[0]);
  const Type& from = x.args[0]->type;
  x.type = x.targetType;
  if (from.isError()) {
    x.type = from;
    return;
  }
  if (from == x.targetType) return;
  // A cast allows the same conversions as an implicit one. No Conversion node is added, because
  // the Cast node carries the target type itself.
  if (conversionCost(from, x.targetType) < 0) {
    error(x.loc, "cannot cast " + cgTypeName(from) + " to " + cgTypeName(x.targetType));
    x.type = Type::error();
  }
}

void TypeChecker::checkMember(Expr& x) {
  check(x.args[0]);
  const Type t = x.args[0]->type;
  x.type = Type::error();
  if (t.isError()) return;
  if (t.isStruct()) {
    for (auto& m : t.structDecl->members)
      if (m->name == x.text) {
        x.type = m->type;
        // A member can be written if the struct it belongs to can be.
        x.isLValue = x.args[0]->isLValue;
        return;
      }
    error(x.loc, "'" + t.structDecl->name + "' has no member '" + x.text + "'");
    return;
  }
  if ((t.isScalar() || t.isVector()) && x.text.size() <= 4) {
    bool repeated = false;
    int firstSet = -1;
    for (char c : x.text) {
      int index, set;
      // The index is compared with the operand's size, so .z on a float2 is refused although the
      // letter is valid.
      if (!isSwizzleChar(c, index, set) || index >= t.size) {
        error(x.loc, "bad swizzle '." + x.text + "' of " + cgTypeName(t));
        return;
      }
      if (firstSet >= 0 && set != firstSet) {
        error(x.loc, "swizzle '." + x.text + "' mixes the xyzw and rgba component names");
        x.swizzle.clear();
        return;
      }
      firstSet = set;
      // Looks at the components before this one is added. For v.bgr the list grows to 2, 1, 0
      // without a repeat; v.xx repeats and can be read but not written.
      for (int s : x.swizzle) repeated = repeated || s == index;
      x.swizzle.push_back(index);
    }
    int n = static_cast<int>(x.swizzle.size());
    x.type = n == 1 ? Type::scalar(t.base) : Type::vector(t.base, n);
    // A scalar's only component (f.x = 3) is the scalar itself.
    x.isLValue = x.args[0]->isLValue && !repeated;
    return;
  }
  error(x.loc, "'." + x.text + "' on " + cgTypeName(t) + " is not supported");
}

void TypeChecker::checkIndex(Expr& x) {
  check(x.args[0]);
  check(x.args[1]);
  const Type t = x.args[0]->type;
  x.type = Type::error();
  if (t.isError() || x.args[1]->type.isError()) return;
  // A float index passes and is converted to int below; a bool index is refused.
  if (!x.args[1]->type.isScalar() || x.args[1]->type.base == Base::Bool) {
    error(x.args[1]->loc, "index must be an integer scalar");
    return;
  }
  convert(x.args[1], Type::scalar(Base::Int), "index");
  if (t.isArray())
    x.type = t.element();
  else if (t.isMatrix())
    x.type = Type::vector(t.base, t.size);
  else if (t.isVector())
    x.type = Type::scalar(t.base);
  else {
    error(x.loc, "cannot index " + cgTypeName(t));
    return;
  }
  x.isLValue = x.args[0]->isLValue;
}

// Checks a list against the type it initialises and sets the list's type to match. Arrays and
// structs take one entry per element or member and recurse through convert; numbers are rewritten
// as a constructor.
void TypeChecker::checkInitList(ExprPtr& e, const Type& target) {
  Expr& x = *e;
  if (target.isArray()) {
    int n = static_cast<int>(x.args.size());
    // A negative size passes this test, and the length counted here then becomes the array's size.
    if (target.arraySize > 0 && n != target.arraySize) {
      error(x.loc, "array of " + std::to_string(target.arraySize) + " elements initialised with " +
                       std::to_string(n));
      x.type = Type::error();
      return;
    }
    Type element = target.element();
    for (auto& a : x.args) {
      // check would report a nested list as misplaced, so it goes straight to convert, which
      // checks it against the element type. For an array of float2, {{1, 2}, {3, 4}} makes two
      // float2 constructors.
      if (a->kind != ExprKind::InitList) check(a);
      convert(a, element, "array element");
    }
    x.type = element;
    x.type.arraySize = n;
    return;
  }
  if (target.isStruct()) {
    const auto& members = target.structDecl->members;
    if (x.args.size() != members.size()) {
      error(x.loc, "'" + target.structDecl->name + "' has " + std::to_string(members.size()) +
                       " members, " + std::to_string(x.args.size()) + " given");
      x.type = Type::error();
      return;
    }
    // Entries belong to members by position, and none may be left out.
    for (size_t i = 0; i < members.size(); ++i) {
      if (x.args[i]->kind != ExprKind::InitList) check(x.args[i]);
      convert(x.args[i], members[i]->type, "member '" + members[i]->name + "'");
    }
    x.type = target;
    return;
  }
  if (target.isNumeric()) {
    // {a, b, {c, d}} of a vector or matrix becomes a constructor of all the scalars.
    std::vector<ExprPtr> flat;
    std::vector<ExprPtr> pending;
    for (auto& a : x.args) pending.push_back(std::move(a));
    for (size_t i = 0; i < pending.size(); ++i) {
      if (pending[i]->kind == ExprKind::InitList) {
        // Opens one level only; a list inside an inner list is still a list afterwards and is
        // reported below.
        for (auto& inner : pending[i]->args) flat.push_back(std::move(inner));
      } else {
        flat.push_back(std::move(pending[i]));
      }
    }
    x.kind = ExprKind::Construct;
    x.targetType = target;
    x.args = std::move(flat);
    for (auto& a : x.args)
      if (a->kind == ExprKind::InitList) {
        error(a->loc, "initialiser lists nested too deeply");
        x.type = Type::error();
        return;
      }
    // The scalars have not been checked yet; checkConstruct does that and then compares their
    // number with the target's components.
    checkConstruct(x);
    return;
  }
  error(x.loc, "cannot initialise " + cgTypeName(target) + " with a list");
  x.type = Type::error();
}

}  // namespace Cg
