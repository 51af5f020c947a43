/*
 * Picks the fragment program that matches the switches set on the full program, caching one
 * variant per combination and falling back to the full program. programFor reads the switches into
 * a bit mask that indexes the cache; compile fills an entry at first use, and copyValues then
 * brings its parameters up to date. Callers set parameters on the full program first, because
 * values set after programFor reach a variant only at the next call.
 */
#include "gputree/LookVariants.h"

#include <cstdio>

#include "gputree/CgPrograms.h"
#include "platform/cg/CgGL.h"
#include "vantor/Errors/LibraryErrors.h"

namespace {

// The value of component `i` of the full program's parameter `name`, 0 without it.
float component(CGprogram program, const char* name, int i) {
  const CGparameter p = cgGetNamedParameter(program, name);
  float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  if (p != nullptr) cgGetParameterValuefr(p, 4, values);
  return values[i];
}

bool isSampler(CGtype type) {
  return type == CG_SAMPLER1D || type == CG_SAMPLER2D || type == CG_SAMPLER3D ||
         type == CG_SAMPLERRECT || type == CG_SAMPLERCUBE;
}

}  // namespace

void LookVariants::clear() {
  for (Variant& v : m_Variants) {
    if (v.program != nullptr) cgDestroyProgram(v.program);
    // This also drops the failed mark and the parameter pairs, so after a reset each combination
    // may be compiled afresh.
    v = Variant();
  }
}

void LookVariants::reset(CGprogram full, const char* source, std::vector<std::string> args) {
  clear();
  m_Full = full;
  m_Source = source;
  m_Args = std::move(args);
}

bool LookVariants::compile(int parts, Variant& v) {
  std::vector<std::string> args = m_Args;
  args.push_back(std::string("-DLOOK_MINIFY=") + ((parts & 1) != 0 ? "1" : "0"));
  args.push_back(std::string("-DLOOK_BLEND=") + ((parts & 2) != 0 ? "1" : "0"));
  args.push_back(std::string("-DLOOK_CURSOR=") + ((parts & 4) != 0 ? "1" : "0"));
  args.push_back(std::string("-DLOOK_WIRE=") + ((parts & 8) != 0 ? "1" : "0"));
  // The pointers borrow from the strings in args, so they are taken only after the last push_back,
  // which could move those strings.
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  try {
    v.program = cg_loadFragmentProgram(m_Source.c_str(), argv.data());
  } catch (const CBrindleException& e) {
    std::fprintf(stderr, "[Cg] the look without some parts uses the full program: %s\n",
                 e.message());
    return false;
  }
  // Parameters that the variant lacks get no pair, so copyValues skips them.
  for (CGparameter p = cgGetFirstParameter(m_Full); p != nullptr; p = cgGetNextParameter(p)) {
    const CGparameter mine = cgGetNamedParameter(v.program, cgGetParameterName(p));
    if (mine != nullptr) v.pairs.emplace_back(p, mine);
  }
  return true;
}

void LookVariants::copyValues(const Variant& v) {
  for (const auto& [from, to] : v.pairs) {
    const CGtype type = cgGetParameterType(from);
    if (isSampler(type)) {
      cgGLSetTextureParameter(to, cgGLGetTextureParameter(from));
      continue;
    }
    const int rows = cgGetParameterRows(from), columns = cgGetParameterColumns(from);
    const int elements = cgGetArraySize(from);
    // A plain float3 needs 1 x 3 x 1 = 3 floats, an array of eight float4 needs 1 x 4 x 8 = 32.
    std::vector<float> values(size_t(rows * columns * (elements > 0 ? elements : 1)));
    cgGetParameterValuefr(from, int(values.size()), values.data());
    if (elements > 0 && columns == 4 && rows == 1) {
      cgGLSetParameterArray4f(to, 0, elements, values.data());
    } else if (rows > 1) {
      cgSetMatrixParameterfr(to, values.data());
    } else {
      values.resize(4, 0.0f);
      switch (columns) {
        case 1: cgSetParameter1f(to, values[0]); break;
        case 2: cgSetParameter2f(to, values[0], values[1]); break;
        case 3: cgSetParameter3f(to, values[0], values[1], values[2]); break;
        default: cgSetParameter4f(to, values[0], values[1], values[2], values[3]); break;
      }
    }
  }
}

CGprogram LookVariants::programFor() {
  // With only the filter and the wireframe on, the mask is 1 | 8 = 9, and compile passes 1 for
  // LOOK_MINIFY and LOOK_WIRE, 0 for the other two.
  const int parts = (component(m_Full, "FilterMinified", 0) > 0.0f ? 1 : 0) |
                    (component(m_Full, "BlendFaces", 0) > 0.0f ? 2 : 0) |
                    (component(m_Full, "CursorCentre", 3) > 0.0f ? 4 : 0) |
                    (component(m_Full, "Wireframe", 0) > 0.0f ? 8 : 0);
  // m_Variants has entries 0 to 14, so mask 15 must return before the indexing.
  if (parts == kAll || m_Full == nullptr) return m_Full;
  Variant& v = m_Variants[size_t(parts)];
  if (v.failed) return m_Full;
  if (v.program == nullptr && !compile(parts, v)) {
    v.failed = true;
    return m_Full;
  }
  copyValues(v);
  return v.program;
}
