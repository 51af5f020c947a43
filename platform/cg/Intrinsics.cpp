/*
 * Holds the constant tables that tie Cg intrinsic names to GLSL ones, and builds GLSL source for
 * operations without a direct GLSL 1.20 counterpart. A name is looked up in the first table, and
 * its row says how the call is typed and which GLSL function stands for it. A row with the helper
 * flag names a function whose text is generated at the end for one argument type, so the table and
 * the generator must stay in step. The second table only answers whether GLSL already uses a name.
 */
#include "platform/cg/Intrinsics.h"

#include <cstring>

namespace Cg {

namespace {

using S = IntrinsicShape;

// The fields are positional, in the order of Intrinsic, and trailing ones keep their defaults. A
// row that needs fragmentOnly, such as ddx, must therefore spell out Base::Void, 0, 0 before the
// final true. saturate has arity 1 although GLSL clamp takes three arguments, so the row alone
// does not give the full GLSL call. mul has an empty GLSL name because its shape covers several
// products. tex2D reads 2 coordinate components, while tex2Dproj and tex2Dlod read 4 because the
// divisor or the lod sits in w.
const Intrinsic kIntrinsics[] = {
    // Component-wise, same name or renamed.
    {"abs", "abs", S::Componentwise, 1, false, true},
    {"sign", "sign", S::Componentwise, 1, false, true},
    {"floor", "floor", S::Componentwise, 1},
    {"ceil", "ceil", S::Componentwise, 1},
    {"frac", "fract", S::Componentwise, 1},
    {"sqrt", "sqrt", S::Componentwise, 1},
    {"rsqrt", "inversesqrt", S::Componentwise, 1},
    {"exp", "exp", S::Componentwise, 1},
    {"exp2", "exp2", S::Componentwise, 1},
    {"log", "log", S::Componentwise, 1},
    {"log2", "log2", S::Componentwise, 1},
    {"log10", "cg_log10", S::Componentwise, 1, true},
    {"sin", "sin", S::Componentwise, 1},
    {"cos", "cos", S::Componentwise, 1},
    {"tan", "tan", S::Componentwise, 1},
    {"asin", "asin", S::Componentwise, 1},
    {"acos", "acos", S::Componentwise, 1},
    {"atan", "atan", S::Componentwise, 1},
    {"atan2", "atan", S::Componentwise, 2},
    {"radians", "radians", S::Componentwise, 1},
    {"degrees", "degrees", S::Componentwise, 1},
    {"saturate", "clamp", S::Componentwise, 1},
    {"round", "cg_round", S::Componentwise, 1, true},
    {"trunc", "cg_trunc", S::Componentwise, 1, true},
    {"ddx", "dFdx", S::Componentwise, 1, false, false, Base::Void, 0, 0, true},
    {"ddy", "dFdy", S::Componentwise, 1, false, false, Base::Void, 0, 0, true},
    {"fwidth", "fwidth", S::Componentwise, 1, false, false, Base::Void, 0, 0, true},
    {"normalize", "normalize", S::Componentwise, 1},
    {"min", "min", S::Componentwise, 2, false, true},
    {"max", "max", S::Componentwise, 2, false, true},
    {"pow", "pow", S::Componentwise, 2},
    {"step", "step", S::Componentwise, 2},
    {"fmod", "cg_fmod", S::Componentwise, 2, true},
    {"reflect", "reflect", S::Componentwise, 2},
    {"lerp", "mix", S::Componentwise, 3},
    {"clamp", "clamp", S::Componentwise, 3, false, true},
    {"smoothstep", "smoothstep", S::Componentwise, 3},
    {"faceforward", "faceforward", S::Componentwise, 3},
    {"refract", "refract", S::Refract, 3},
    {"length", "length", S::ToScalar, 1},
    {"distance", "distance", S::ToScalar, 2},
    {"dot", "dot", S::ToScalar, 2},
    {"isnan", "cg_isnan", S::ToBool, 1, true},
    {"isinf", "cg_isinf", S::ToBool, 1, true},
    {"cross", "cross", S::Cross, 2},
    {"transpose", "transpose", S::Transpose, 1},
    {"any", "any", S::AnyAll, 1},
    {"all", "all", S::AnyAll, 1},
    {"mul", "", S::Mul, 2},
    {"clip", "cg_clip", S::Clip, 1, true, false, Base::Void, 0, 0, true},
    {"sincos", "cg_sincos", S::Sincos, 3, true},
    // Textures: sampler kind, coordinate size, lod/bias in w.
    {"tex1D", "texture1D", S::Texture, 2, false, false, Base::Sampler1D, 1},
    {"tex2D", "texture2D", S::Texture, 2, false, false, Base::Sampler2D, 2},
    {"tex3D", "texture3D", S::Texture, 2, false, false, Base::Sampler3D, 3},
    {"texRECT", "texture2DRect", S::Texture, 2, false, false, Base::SamplerRect, 2},
    {"texCUBE", "textureCube", S::Texture, 2, false, false, Base::SamplerCube, 3},
    {"tex1Dproj", "texture1DProj", S::Texture, 2, false, false, Base::Sampler1D, 4},
    {"tex2Dproj", "texture2DProj", S::Texture, 2, false, false, Base::Sampler2D, 4},
    {"tex3Dproj", "texture3DProj", S::Texture, 2, false, false, Base::Sampler3D, 4},
    {"texRECTproj", "texture2DRectProj", S::Texture, 2, false, false, Base::SamplerRect, 4},
    {"tex1Dlod", "texture1DLod", S::Texture, 2, false, false, Base::Sampler1D, 4, 1},
    {"tex2Dlod", "texture2DLod", S::Texture, 2, false, false, Base::Sampler2D, 4, 1},
    {"tex3Dlod", "texture3DLod", S::Texture, 2, false, false, Base::Sampler3D, 4, 1},
    {"texCUBElod", "textureCubeLod", S::Texture, 2, false, false, Base::SamplerCube, 4, 1},
    {"tex2Dbias", "texture2D", S::Texture, 2, false, false, Base::Sampler2D, 4, 2, true},
};

// The list goes beyond GLSL 1.20: round, trunc, isnan and inverse are built-ins of later versions,
// and sample, filter, input and output are not functions but words that some GLSL version
// reserves. A listed name costs the user's identifier a rename, while an omitted one could collide
// with GLSL.
const char* const kGlslBuiltins[] = {"radians",
                                     "degrees",
                                     "sin",
                                     "cos",
                                     "tan",
                                     "asin",
                                     "acos",
                                     "atan",
                                     "pow",
                                     "exp",
                                     "log",
                                     "exp2",
                                     "log2",
                                     "sqrt",
                                     "inversesqrt",
                                     "abs",
                                     "sign",
                                     "floor",
                                     "ceil",
                                     "fract",
                                     "mod",
                                     "min",
                                     "max",
                                     "clamp",
                                     "mix",
                                     "step",
                                     "smoothstep",
                                     "length",
                                     "distance",
                                     "dot",
                                     "cross",
                                     "normalize",
                                     "ftransform",
                                     "faceforward",
                                     "reflect",
                                     "refract",
                                     "matrixCompMult",
                                     "outerProduct",
                                     "transpose",
                                     "lessThan",
                                     "lessThanEqual",
                                     "greaterThan",
                                     "greaterThanEqual",
                                     "equal",
                                     "notEqual",
                                     "any",
                                     "all",
                                     "not",
                                     "texture1D",
                                     "texture1DProj",
                                     "texture1DLod",
                                     "texture1DProjLod",
                                     "texture2D",
                                     "texture2DProj",
                                     "texture2DLod",
                                     "texture2DProjLod",
                                     "texture3D",
                                     "texture3DProj",
                                     "texture3DLod",
                                     "texture3DProjLod",
                                     "textureCube",
                                     "textureCubeLod",
                                     "shadow1D",
                                     "shadow2D",
                                     "shadow1DProj",
                                     "shadow2DProj",
                                     "shadow1DLod",
                                     "shadow2DLod",
                                     "shadow1DProjLod",
                                     "shadow2DProjLod",
                                     "dFdx",
                                     "dFdy",
                                     "fwidth",
                                     "noise1",
                                     "noise2",
                                     "noise3",
                                     "noise4",
                                     "texture2DRect",
                                     "texture2DRectProj",
                                     "round",
                                     "trunc",
                                     "isnan",
                                     "isinf",
                                     "determinant",
                                     "inverse",
                                     "texture",
                                     "textureLod",
                                     "sinh",
                                     "cosh",
                                     "tanh",
                                     "roundEven",
                                     "modf",
                                     "sample",
                                     "filter",
                                     "input",
                                     "output"};

}  // namespace

// Compares whole names with case, so texCUBE is found and texCube is not. The pointer refers to a
// row of the constant table, so it stays valid and is not the caller's to free.
const Intrinsic* findIntrinsic(const std::string& name) {
  for (const Intrinsic& i : kIntrinsics)
    if (name == i.name) return &i;
  return nullptr;
}

bool isGlslBuiltinFunction(const std::string& name) {
  for (const char* b : kGlslBuiltins)
    if (name == b) return true;
  return false;
}

// The argument type is part of the signature, so a shader that rounds both a float and a vec3
// needs two definitions, which GLSL keeps apart by overloading. Apart from cg_select, the bodies
// are written for float and vecN.
std::string helperDefinition(const HelperUse& use) {
  const std::string& T = use.type;
  std::string B = "bool";
  std::string n;
  // For vec3, n is "3" and B is "bvec3"; for float, n stays empty and B stays bool. The branches
  // below take an empty n as the sign that scalar operators will do.
  if (T.size() == 4 && T.compare(0, 3, "vec") == 0) {
    n = T.substr(3);
    B = "bvec" + n;
  }
  std::string zero = n.empty() ? "0.0" : T + "(0.0)";
  std::string head = T + " " + use.name + "(" + T + " x)\n{\n";
  // Halves go upwards, not away from zero: 2.5 gives 3.0 and -2.5 gives -2.0.
  if (use.name == "cg_round") return head + "    return floor(x + 0.5);\n}\n";
  // Rounding the magnitude down and restoring the sign cuts towards zero: -1.7 gives -1.0, where a
  // plain floor would give -2.0.
  if (use.name == "cg_trunc") return head + "    return sign(x) * floor(abs(x));\n}\n";
  // The base-2 logarithm is scaled by log10(2), about 0.30103: x = 8 gives 3 * 0.30103 = 0.90309.
  if (use.name == "cg_log10") return head + "    return log2(x) * 0.30103;\n}\n";
  // The quotient is cut towards zero, so the result takes the sign of a. For a = -5.5 and b = 2.0,
  // q is -2.75, cut to -2.0, and the result is -5.5 + 4.0 = -1.5. GLSL mod uses floor and would
  // give 0.5.
  if (use.name == "cg_fmod")
    return T + " cg_fmod(" + T + " a, " + T + " b)\n{\n    " + T +
           " q = a / b;\n    return a - b * (sign(q) * floor(abs(q)));\n}\n";
  if (use.name == "cg_isnan") {
    // NaN is the one value that differs from itself. Between vectors, != yields a single bool in
    // GLSL, so a bvec result needs notEqual.
    std::string body = n.empty() ? "x != x" : "notEqual(x, x)";
    return B + " cg_isnan(" + T + " x)\n{\n    return " + body + ";\n}\n";
  }
  if (use.name == "cg_isinf") {
    // x == x rules out NaN, and the bound is the largest finite 32-bit float. GLSL has no
    // component-wise && for bvecs, so the vector form turns both tests into 0.0 or 1.0 and
    // multiplies them: an infinite x and a finite y give (1, 1) * (1, 0), that is bvec2(true,
    // false).
    std::string body = n.empty() ? "x == x && abs(x) > 3.402823466e38"
                                 : "bvec" + n + "(vec" + n + "(equal(x, x)) * vec" + n +
                                       "(greaterThan(abs(x), " + T + "(3.402823466e38))))";
    return B + " cg_isinf(" + T + " x)\n{\n    return " + body + ";\n}\n";
  }
  // One negative component is enough to discard the fragment; exactly 0.0 keeps it. discard exists
  // only in fragment shaders, hence the fragmentOnly mark on clip.
  if (use.name == "cg_clip") {
    std::string test = n.empty() ? "x < 0.0" : "any(lessThan(x, " + zero + "))";
    return "void cg_clip(" + T + " x)\n{\n    if (" + test + ")\n        discard;\n}\n";
  }
  // GLSL ?: takes a single bool as its condition, so a choice per component needs this helper.
  // Being a function, it has both a and b evaluated before the choice. The size is the last
  // character of the type, so a scalar type would make std::stoi throw.
  if (use.name == "cg_select") {
    // T is vecN, ivecN or bvecN; the condition is bvecN.
    std::string size = T.substr(T.size() - 1);
    std::string text = T + " cg_select(bvec" + size + " c, " + T + " a, " + T + " b)\n{\n";
    text += "    return " + T + "(";
    // For vec2 this yields return vec2(c.x ? a.x : b.x, c.y ? a.y : b.y);
    for (int i = 0; i < std::stoi(size); ++i) {
      std::string k = std::string(".") + "xyzw"[i];
      text += (i ? ", " : "") + ("c" + k + " ? a" + k + " : b" + k);
    }
    return text + ");\n}\n";
  }
  if (use.name == "cg_sincos")
    return "void cg_sincos(" + T + " x, out " + T + " s, out " + T +
           " c)\n{\n    s = sin(x);\n    c = cos(x);\n}\n";
  // An unknown name gives empty text, so a new row with the helper flag also needs a branch above.
  return "";
}

}  // namespace Cg
