#pragma once
// Cg types as the translator sees them. `half` and `fixed` are computed as float, so
// they become Base::Float. A scalar has size 1; a vector size 2..4; a matrix has
// `rows` rows of `size` columns (Cg row-major meaning).
#include <string>

namespace Cg {

struct StructDecl;

enum class Base {
  Void,
  Bool,
  Int,
  Float,
  Sampler1D,
  Sampler2D,
  Sampler3D,
  SamplerRect,
  SamplerCube,
  Struct,
  String,
  Error
};

struct Type {
  Base base = Base::Void;
  int size = 1;       // components of a scalar/vector, columns of a matrix
  int rows = 0;       // 0: not a matrix
  int arraySize = 0;  // 0: not an array
  const StructDecl* structDecl = nullptr;

  static Type scalar(Base b) { return Type{b, 1, 0, 0, nullptr}; }
  static Type vector(Base b, int n) { return Type{b, n, 0, 0, nullptr}; }
  static Type matrix(Base b, int r, int c) { return Type{b, c, r, 0, nullptr}; }
  static Type error() { return Type{Base::Error, 1, 0, 0, nullptr}; }

  bool isError() const { return base == Base::Error; }
  bool isArray() const { return arraySize != 0; }
  bool isNumeric() const {
    return !isArray() && (base == Base::Bool || base == Base::Int || base == Base::Float);
  }
  bool isScalar() const { return isNumeric() && rows == 0 && size == 1; }
  bool isVector() const { return isNumeric() && rows == 0 && size > 1; }
  bool isMatrix() const { return isNumeric() && rows > 0; }
  bool isSampler() const {
    return !isArray() && base >= Base::Sampler1D && base <= Base::SamplerCube;
  }
  bool isStruct() const { return !isArray() && base == Base::Struct; }
  // Number of scalar components of a numeric type (rows x columns).
  int components() const { return rows > 0 ? rows * size : size; }
  // The element type of an array.
  Type element() const {
    Type t = *this;
    t.arraySize = 0;
    return t;
  }
  // The same shape with another scalar base.
  Type withBase(Base b) const {
    Type t = *this;
    t.base = b;
    return t;
  }

  bool operator==(const Type& o) const {
    return base == o.base && size == o.size && rows == o.rows && arraySize == o.arraySize &&
           structDecl == o.structDecl;
  }
  bool operator!=(const Type& o) const { return !(*this == o); }
};

// The Cg spelling, for messages ("float4", "float3x3", "sampler2D", "S[4]").
std::string cgTypeName(const Type& t);
// The GLSL 1.20 spelling of a non-array type ("vec4", "mat3x4", "sampler2DRect").
// Matrices: Cg floatRxC is stored as GLSL matRxC whose column i is Cg row i.
std::string glslTypeName(const Type& t);

}  // namespace Cg
