#pragma once
// The translator's front door: preprocess, parse, check and emit a Cg program (one
// entry point for one profile) or a Cg effect (every pass of every technique).
// Needs no GL; the runtime hands the GLSL to the driver afterwards.
#include <string>
#include <vector>

#include "platform/cg/Ast.h"
#include "platform/cg/Diagnostics.h"
#include "platform/cg/GlslEmitter.h"
#include "platform/cg/Preprocessor.h"
#include "platform/cg/RenderStates.h"
#include "platform/cg/SamplerStates.h"

namespace Cg {

struct ProfileInfo {
  int id;  // CGprofile value
  const char* name;
  Stage stage;
};

// The profile of a Cg profile name or id, or null.
const ProfileInfo* profileByName(const std::string& name);
const ProfileInfo* profileById(int id);

struct CompileInput {
  std::string source;
  std::string file = "memory";    // names the source in listings; #include is relative to it
  std::vector<std::string> args;  // compiler arguments (-DNAME[=VALUE], ignored options)
  FileReader reader;              // reads #include files; null refuses every #include
};

// A parameter of a program or effect: a uniform global or an unbound uniform
// parameter of an entry point.
struct ParameterInfo {
  std::string name;  // Cg name
  Type type;         // struct types never occur; arrays hold numbers
  SourceLocation loc;
  std::vector<float> defaults;  // components (row-major), zero when not given
  std::vector<SamplerSetting> samplerStates;
};

struct ShaderCode {
  Stage stage = Stage::Fragment;
  std::string glsl;
  std::vector<SourceLocation> lines;                          // Cg location of each GLSL line
  std::vector<std::pair<std::string, std::string>> uniforms;  // Cg parameter name, GLSL name
  std::vector<int> attributes;                                // ATTRn inputs
};

struct ProgramCode {
  ShaderCode shader;
  std::vector<ParameterInfo> parameters;
};

struct PassCode {
  std::string name;
  SourceLocation loc;
  bool hasVertex = false, hasFragment = false;
  ShaderCode vertex, fragment;
  std::vector<RenderStateSetting> states;
};

struct TechniqueCode {
  std::string name;
  SourceLocation loc;
  std::vector<PassCode> passes;
};

struct EffectCode {
  std::vector<ParameterInfo> parameters;
  std::vector<TechniqueCode> techniques;
};

// Compiles entry point `entry` for `profile`. False with messages in `diagnostics`.
bool compileProgram(const CompileInput& input, const ProfileInfo& profile, const std::string& entry,
                    ProgramCode& out, Diagnostics& diagnostics);

// Compiles every pass of every technique. False with messages in `diagnostics`.
bool compileEffect(const CompileInput& input, EffectCode& out, Diagnostics& diagnostics);

}  // namespace Cg
