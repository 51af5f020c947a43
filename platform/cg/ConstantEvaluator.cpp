/*
 * Folds a type-checked expression tree into a flat list of floats, recursing through signs,
 * constructors, lists and conversions. The recursive step may leave partial values behind when it
 * fails, so the public function works on a temporary list and appends to the caller's after
 * success.
 */
#include "platform/cg/ConstantEvaluator.h"

namespace Cg {

namespace {

bool evaluate(const Expr& e, std::vector<float>& out) {
  switch (e.kind) {
    case ExprKind::IntLiteral:
    case ExprKind::BoolLiteral: out.push_back(static_cast<float>(e.integer)); return true;
    case ExprKind::FloatLiteral: out.push_back(static_cast<float>(e.number)); return true;
    case ExprKind::Unary: {
      if (e.text != "-" && e.text != "+") return false;
      // Only what this operand appends may be negated; earlier entries belong to the siblings
      // before it.
      size_t first = out.size();
      if (!evaluate(*e.args[0], out)) return false;
      if (e.text == "-")
        for (size_t i = first; i < out.size(); ++i) out[i] = -out[i];
      return true;
    }
    case ExprKind::Construct:
    case ExprKind::InitList:
      // float4(2) is a broadcast, not a list of one, so it leaves the switch for the conversion
      // below and gives 2, 2, 2, 2.
      if (e.kind == ExprKind::Construct && e.args.size() == 1 && e.args[0]->type.isScalar()) break;
      for (const auto& a : e.args)
        if (!evaluate(*a, out)) return false;
      return true;
    case ExprKind::Conversion:
    case ExprKind::Cast: break;
    default: return false;
  }
  // A conversion: broadcast a scalar, or keep the leading components (matrices by rows).
  std::vector<float> inner;
  if (!evaluate(*e.args[0], inner)) return false;
  const Type& from = e.args[0]->type;
  const Type& to = e.type;
  if (from.isScalar()) {
    out.insert(out.end(), static_cast<size_t>(to.components()), inner[0]);
  } else if (from.isMatrix() && to.isMatrix()) {
    // float4x4 to float3x3 reads inner[r * 4 + c], that is entries 0 1 2, 4 5 6 and 8 9 10.
    for (int r = 0; r < to.rows; ++r)
      for (int c = 0; c < to.size; ++c)
        out.push_back(inner[static_cast<size_t>(r * from.size + c)]);
  } else {
    out.insert(out.end(), inner.begin(),
               inner.begin() + std::min<long>(to.components(), static_cast<long>(inner.size())));
  }
  // Works on the components just added: int drops the fraction (-2.7 gives -2), bool maps non-zero
  // to 1.
  if (to.base == Base::Int || to.base == Base::Bool)
    for (size_t i = out.size() - static_cast<size_t>(to.components()); i < out.size(); ++i)
      out[i] = to.base == Base::Int ? static_cast<float>(static_cast<int>(out[i]))
                                    : (out[i] != 0.0f ? 1.0f : 0.0f);
  return true;
}

}  // namespace

bool evaluateConstant(const Expr& e, std::vector<float>& out) {
  std::vector<float> values;
  if (!evaluate(e, values)) return false;
  out.insert(out.end(), values.begin(), values.end());
  return true;
}

}  // namespace Cg
