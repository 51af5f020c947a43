#pragma once
// The Cg intrinsics the translator maps to GLSL 1.20: how the checker types their
// arguments and result, and how the emitter writes the call. A call of a name that
// is neither here nor a user function is a compile error naming it.
#include <set>
#include <string>
#include <vector>

#include "platform/cg/Ast.h"
#include "platform/cg/Diagnostics.h"

namespace Cg {

enum class Stage { Vertex, Fragment };

enum class IntrinsicShape {
  Componentwise,  // all arguments to one common float type T; result T
  ToScalar,       // common T; result float (length, distance, dot)
  ToBool,         // common T; result bool of T's size (isnan, isinf)
  Refract,        // (T i, T n, float eta); result T
  Cross,          // float3 x float3
  Transpose,      // matrix
  AnyAll,         // any numeric; result bool
  Mul,            // the three products
  Texture,        // sampler + coordinate
  Clip,           // statement-like, fragment only
  Sincos          // (x, out s, out c)
};

struct Intrinsic {
  const char* name;  // Cg
  const char* glsl;  // GLSL function, or generated helper when `helper`
  IntrinsicShape shape;
  int arity;
  bool helper = false;
  bool keepInt = false;       // int arguments give an int result (abs, min, ...)
  Base sampler = Base::Void;  // Texture: the sampler kind
  int coordSize = 0;          // Texture: coordinate components
  int lodFromW = 0;           // Texture: 1 = lod in .w, 2 = bias in .w
  bool fragmentOnly = false;
};

// The intrinsic named `name`, or null.
const Intrinsic* findIntrinsic(const std::string& name);

// Every GLSL built-in function name (user identifiers with these names are renamed).
bool isGlslBuiltinFunction(const std::string& name);

// Generated GLSL helpers a shader needs: helper name and argument GLSL type.
struct HelperUse {
  std::string name;
  std::string type;
  bool operator<(const HelperUse& o) const {
    return name != o.name ? name < o.name : type < o.type;
  }
};

// The GLSL text of one helper definition (several lines, ending with a newline).
std::string helperDefinition(const HelperUse& use);

}  // namespace Cg
