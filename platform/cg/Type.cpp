/*
 * Spells a Type in two languages: as Cg for messages and as GLSL for generated code. Both
 * spellings start from the base and then add the shape from rows and size; the Cg one also adds
 * the array length, which the GLSL one leaves to its caller. A type that GLSL cannot express gives
 * "?" instead of failing.
 */
#include "platform/cg/Type.h"

#include "platform/cg/Ast.h"

namespace Cg {

namespace {

const char* cgBaseName(Base b) {
  switch (b) {
    case Base::Void: return "void";
    case Base::Bool: return "bool";
    case Base::Int: return "int";
    case Base::Float: return "float";
    case Base::Sampler1D: return "sampler1D";
    case Base::Sampler2D: return "sampler2D";
    case Base::Sampler3D: return "sampler3D";
    case Base::SamplerRect: return "samplerRECT";
    case Base::SamplerCube: return "samplerCUBE";
    case Base::String: return "string";
    case Base::Struct: return "struct";
    case Base::Error: return "<error>";
  }
  // Reached just for a value outside the enum; the switch has no default, so a compiler can warn
  // when a new base is missing.
  return "?";
}

}  // namespace

std::string cgTypeName(const Type& t) {
  std::string name;
  if (t.base == Base::Struct && t.structDecl) {
    name = t.structDecl->name;
  } else {
    name = cgBaseName(t.base);
    // isNumeric is false for arrays, so arrays of numbers are let in by the second test. It relies
    // on Bool, Int and Float directly following Void in the enum. Three float4 elements give
    // "float4[3]".
    if (t.isNumeric() || (t.isArray() && t.base <= Base::Float && t.base != Base::Void)) {
      if (t.rows > 0)
        name += std::to_string(t.rows) + "x" + std::to_string(t.size);
      else if (t.size > 1)
        name += std::to_string(t.size);
    }
  }
  if (t.isArray()) name += "[" + std::to_string(t.arraySize) + "]";
  return name;
}

std::string glslTypeName(const Type& t) {
  switch (t.base) {
    case Base::Void: return "void";
    case Base::Sampler1D: return "sampler1D";
    case Base::Sampler2D: return "sampler2D";
    case Base::Sampler3D: return "sampler3D";
    case Base::SamplerRect: return "sampler2DRect";
    case Base::SamplerCube: return "samplerCube";
    case Base::Struct: return t.structDecl ? t.structDecl->glslName : "?";
    case Base::String:
    case Base::Error: return "?";
    default: break;
  }
  if (t.rows > 0) {
    // GLSL names the column count first. A Cg float3x4 has rows 3 and size 4 and becomes mat3x4,
    // three columns of four components, each holding one Cg row. A square one uses the short form,
    // such as mat3.
    if (t.rows == t.size) return "mat" + std::to_string(t.rows);
    return "mat" + std::to_string(t.rows) + "x" + std::to_string(t.size);
  }
  if (t.size == 1) return t.base == Base::Float ? "float" : t.base == Base::Int ? "int" : "bool";
  const char* prefix = t.base == Base::Float ? "vec" : t.base == Base::Int ? "ivec" : "bvec";
  return prefix + std::to_string(t.size);
}

}  // namespace Cg
