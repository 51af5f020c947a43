// Parameter lookup and values. Values are stored row-major in the runtime and
// uploaded to each linked GL program when it becomes current (at once if it is).
#include <algorithm>

#include "platform/cg/RuntimeState.h"

using namespace CgRuntime;

namespace {

// Writes `count` floats at component `offset`; raises for samplers and bad ranges.
void store(CGparameter handle, const float* v, size_t count, size_t offset = 0) {
  _CGparameter* p = checkParameter(handle);
  if (!p) return;
  if (p->type.isSampler() || p->values.empty()) {
    raise(p->context, CG_INVALID_PARAMETER_ERROR);
    return;
  }
  if (offset >= p->values.size()) {
    raise(p->context, CG_OUT_OF_ARRAY_BOUNDS_ERROR);
    return;
  }
  // Extra input is dropped and missing input leaves the rest as it was: four floats set on a
  // float2 store x and y, while one float set on a float4 changes only x.
  size_t n = std::min(count, p->values.size() - offset);
  std::copy(v, v + n, p->values.begin() + static_cast<long>(offset));
  // Must come before parameterChanged, which records this serial as uploaded. Other linked
  // programs notice the new serial when they are activated.
  ++p->serial;
  parameterChanged(p);
}

// Brings the input into row-major order and passes it to store(). `v` must hold rows * columns
// floats.
void storeMatrix(CGparameter handle, const float* v, bool columnMajor) {
  _CGparameter* p = checkParameter(handle);
  if (!p) return;
  if (!p->type.isMatrix()) {
    raise(p->context, CG_NOT_MATRIX_PARAM_ERROR);
    return;
  }
  if (!v) {
    raise(p->context, CG_INVALID_POINTER_ERROR);
    return;
  }
  int rows = p->type.rows, cols = p->type.size;
  std::vector<float> rowMajor(static_cast<size_t>(rows * cols));
  // For a 3x4 matrix in column-major order, row 1, column 2 is read from v[2 * 3 + 1] = v[7] and
  // stored at 1 * 4 + 2 = 6.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      rowMajor[static_cast<size_t>(r * cols + c)] = columnMajor ? v[c * rows + r] : v[r * cols + c];
  store(handle, rowMajor.data(), rowMajor.size());
}

// `offset` and `count` are in array elements, not floats; `v` holds count * perElement floats,
// tightly packed.
void storeArray(CGparameter handle, long offset, long count, const float* v, int perElement) {
  _CGparameter* p = checkParameter(handle);
  if (!p) return;
  if (!p->type.isArray() || !v) {
    raise(p->context, p->type.isArray() ? CG_INVALID_POINTER_ERROR : CG_INVALID_PARAMETER_ERROR);
    return;
  }
  int elementSize = p->type.element().components();
  // The whole range must fit, and nothing is clamped as store() does. An element with fewer than
  // `perElement` components is refused with the same error.
  if (offset < 0 || count < 0 || offset + count > p->type.arraySize || elementSize < perElement) {
    raise(p->context, CG_OUT_OF_ARRAY_BOUNDS_ERROR);
    return;
  }
  // Works on a copy of all values and stores it in one go, so the serial rises once and there is
  // at most one round of uploads, however many elements change.
  std::vector<float> values(p->values);
  // With float4 elements, offset 2 and perElement 1, the input v[1] goes to index (2 + 1) * 4 + 0
  // = 12. The other three components of that element keep their values.
  for (long i = 0; i < count; ++i)
    for (int c = 0; c < perElement; ++c)
      values[static_cast<size_t>((offset + i) * elementSize + c)] = v[i * perElement + c];
  store(handle, values.data(), values.size());
}

}  // namespace

extern "C" {

CGparameter cgGetNamedParameter(CGprogram handle, const char* name) {
  _CGprogram* program = checkProgram(handle);
  return program ? namedIn(program->parameters->order, name) : nullptr;
}

CGparameter cgGetFirstParameter(CGprogram handle) {
  _CGprogram* program = checkProgram(handle);
  return program ? firstIn(program->parameters->order) : nullptr;
}

// The parameter points to the list it belongs to, so the walk needs no program handle and stays
// within that parameter set.
CGparameter cgGetNextParameter(CGparameter handle) {
  _CGparameter* p = checkParameter(handle);
  return p ? nextIn(*p->siblings, p) : nullptr;
}

const char* cgGetParameterName(CGparameter handle) {
  _CGparameter* p = checkParameter(handle);
  return p ? p->name.c_str() : nullptr;
}

CGtype cgGetParameterType(CGparameter handle) {
  _CGparameter* p = checkParameter(handle);
  if (!p) return CG_UNKNOWN_TYPE;
  const Cg::Type& t = p->type;
  // Tested before the base type, so an array of float4 reports CG_ARRAY and not a vector type.
  if (t.isArray()) return CG_ARRAY;
  switch (t.base) {
    case Cg::Base::Sampler1D: return CG_SAMPLER1D;
    case Cg::Base::Sampler2D: return CG_SAMPLER2D;
    case Cg::Base::Sampler3D: return CG_SAMPLER3D;
    case Cg::Base::SamplerRect: return CG_SAMPLERRECT;
    case Cg::Base::SamplerCube: return CG_SAMPLERCUBE;
    case Cg::Base::Float:
      return t.isMatrix() ? CG_FLOAT_MATRIX : t.isVector() ? CG_FLOAT_VECTOR : CG_FLOAT;
    case Cg::Base::Int: return t.isVector() ? CG_INT_VECTOR : CG_INT;
    case Cg::Base::Bool: return t.isVector() ? CG_BOOL_VECTOR : CG_BOOL;
    default: return CG_UNKNOWN_TYPE;
  }
}

int cgGetParameterRows(CGparameter handle) {
  _CGparameter* p = checkParameter(handle);
  // A valid parameter reports at least one row, so 0 stands only for a bad handle.
  return p ? std::max(1, p->type.rows) : 0;
}

int cgGetParameterColumns(CGparameter handle) {
  _CGparameter* p = checkParameter(handle);
  return p ? p->type.size : 0;
}

int cgGetArraySize(CGparameter handle) {
  _CGparameter* p = checkParameter(handle);
  return p ? p->type.arraySize : 0;
}

void cgSetParameter1f(CGparameter p, float x) { store(p, &x, 1); }
void cgSetParameter2f(CGparameter p, float x, float y) {
  const float v[] = {x, y};
  store(p, v, 2);
}
void cgSetParameter3f(CGparameter p, float x, float y, float z) {
  const float v[] = {x, y, z};
  store(p, v, 3);
}
void cgSetParameter4f(CGparameter p, float x, float y, float z, float w) {
  const float v[] = {x, y, z, w};
  store(p, v, 4);
}
// Integers are kept as floats, which are exact only up to 2^24 in magnitude; 16777217 is stored as
// 16777216. Int and bool uniforms are converted back on upload.
void cgSetParameter1i(CGparameter p, int x) {
  float v = static_cast<float>(x);
  store(p, &v, 1);
}
void cgSetMatrixParameterfr(CGparameter p, const float* v) { storeMatrix(p, v, false); }
void cgSetMatrixParameterfc(CGparameter p, const float* v) { storeMatrix(p, v, true); }

// Returns how many floats were copied, at most `count`. Matrices come out row by row and arrays
// element by element. A null buffer or a count of zero or less gives 0 without raising an error.
int cgGetParameterValuefr(CGparameter handle, int count, float* values) {
  _CGparameter* p = checkParameter(handle);
  if (!p || !values || count <= 0) return 0;
  int n = std::min(count, static_cast<int>(p->values.size()));
  std::copy(p->values.begin(), p->values.begin() + n, values);
  return n;
}

void cgGLSetParameter1f(CGparameter p, float x) { cgSetParameter1f(p, x); }
void cgGLSetParameter2f(CGparameter p, float x, float y) { cgSetParameter2f(p, x, y); }
void cgGLSetParameter3f(CGparameter p, float x, float y, float z) { cgSetParameter3f(p, x, y, z); }
void cgGLSetParameter4f(CGparameter p, float x, float y, float z, float w) {
  cgSetParameter4f(p, x, y, z, w);
}

// Catches a null pointer before store() would copy from it. The handle is checked first because
// the error is raised on the parameter's context.
static void storeVector(CGparameter handle, const float* v, size_t n) {
  if (!v) {
    if (_CGparameter* p = checkParameter(handle)) raise(p->context, CG_INVALID_POINTER_ERROR);
    return;
  }
  store(handle, v, n);
}
void cgGLSetParameter1fv(CGparameter p, const float* v) { storeVector(p, v, 1); }
void cgGLSetParameter2fv(CGparameter p, const float* v) { storeVector(p, v, 2); }
void cgGLSetParameter3fv(CGparameter p, const float* v) { storeVector(p, v, 3); }
void cgGLSetParameter4fv(CGparameter p, const float* v) { storeVector(p, v, 4); }
void cgGLSetMatrixParameterfr(CGparameter p, const float* v) { storeMatrix(p, v, false); }
void cgGLSetMatrixParameterfc(CGparameter p, const float* v) { storeMatrix(p, v, true); }
// Sets one float per element, so on an array of vectors only the first component of each changes.
void cgGLSetParameterArray1f(CGparameter p, long offset, long count, const float* v) {
  storeArray(p, offset, count, v, 1);
}
// Needs elements of at least four components; a float3 array raises CG_OUT_OF_ARRAY_BOUNDS_ERROR.
void cgGLSetParameterArray4f(CGparameter p, long offset, long count, const float* v) {
  storeArray(p, offset, count, v, 4);
}

}  // extern "C"
