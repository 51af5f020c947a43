#pragma once
// Evaluates checked constant expressions (literals, signs, constructors,
// initialiser lists, conversions) to the default values of uniforms.
#include <vector>

#include "platform/cg/Ast.h"

namespace Cg {

// Appends the components of `e` (row-major for matrices, element after element for
// arrays) to `out`; false, with `out` unchanged, if `e` is not such a constant.
bool evaluateConstant(const Expr& e, std::vector<float>& out);

}  // namespace Cg
