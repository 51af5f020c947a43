#pragma once
// Writes one GLSL 1.20 shader for one entry point of a checked translation unit:
// the reachable structs, helpers, uniforms and functions, and a generated
// `void main()` that fills the entry point's varying inputs from GL built-ins by
// semantic, calls it, and writes its outputs to built-ins by semantic.
#include <string>
#include <vector>

#include "platform/cg/Ast.h"
#include "platform/cg/Diagnostics.h"
#include "platform/cg/Intrinsics.h"

namespace Cg {

struct EmitRequest {
  const TranslationUnit* unit = nullptr;
  const FunctionDecl* entry = nullptr;
  Stage stage = Stage::Fragment;
  // Values for the entry point's uniform parameters, in their order (a pass's
  // compile arguments); the remaining uniform parameters become GLSL uniforms.
  std::vector<const Expr*> boundArguments;
  // Put in front of every uniform's GLSL name (keeps the uniforms of separately
  // compiled vertex and fragment programs apart when they are linked together).
  std::string uniformPrefix;
};

// A uniform of the shader: a global `uniform` variable or an unbound uniform
// parameter of the entry point.
struct EmittedUniform {
  const VarDecl* decl = nullptr;
  std::string glslName;
};

struct EmittedShader {
  std::string text;
  // Cg location of each generated line: lines[i] belongs to GLSL line i + 1.
  std::vector<SourceLocation> lines;
  std::vector<EmittedUniform> uniforms;
  std::vector<int> attributes;  // n of every ATTRn input (bound as "cg_attr<n>")
};

// The GLSL name of a Cg identifier: reserved GLSL words, GLSL built-in function
// names, names beginning with "gl_" or "cg_" and "main" become "cg_<name>_".
std::string glslIdentifier(const std::string& name);

// Emits the shader; false with messages in `diagnostics` when the entry point
// cannot be expressed (missing semantic, stage-only intrinsic in the wrong stage,
// recursion among the functions it reaches).
bool emitGlsl(const EmitRequest& request, EmittedShader& out, Diagnostics& diagnostics);

}  // namespace Cg
