/*
 * Turns Cg source text into GLSL plus the parameter, sampler-state and render-state data that go
 * with it. A single program and a whole effect share one front end: compiler arguments become
 * macros, the source is preprocessed, parsed and type-checked, and the checked tree goes to the
 * GLSL emitter for one entry point at a time. The tree lives only as long as the compile call, so
 * names are copied out of it. Errors collect in the caller's Diagnostics, and the output may be
 * partly filled when a compile returns false.
 */
#include "platform/cg/Compiler.h"

#include <strings.h>

#include "platform/cg/ConstantEvaluator.h"
#include "platform/cg/Parser.h"
#include "platform/cg/TypeChecker.h"

namespace Cg {

namespace {

// Here a profile decides the stage and nothing else: the emitter is given the stage, not the
// profile, so arbvp1 and glslv yield the same GLSL.
const ProfileInfo kProfiles[] = {
    {6146, "vp20", Stage::Vertex},     {6147, "fp20", Stage::Fragment},
    {6148, "vp30", Stage::Vertex},     {6149, "fp30", Stage::Fragment},
    {6150, "arbvp1", Stage::Vertex},   {6151, "fp40", Stage::Fragment},
    {7000, "arbfp1", Stage::Fragment}, {7001, "vp40", Stage::Vertex},
    {7007, "glslv", Stage::Vertex},    {7008, "glslf", Stage::Fragment},
    {7010, "gp4vp", Stage::Vertex},    {7011, "gp4fp", Stage::Fragment}};

// Options a Cg compiler accepts that do not change the GLSL; the count says how
// many following arguments belong to the option.
const struct {
  const char* name;
  int values;
} kIgnoredOptions[] = {{"-unroll", 1},
                       {"-O0", 0},
                       {"-O1", 0},
                       {"-O2", 0},
                       {"-O3", 0},
                       {"-fastmath", 0},
                       {"-nofastmath", 0},
                       {"-fastprecision", 0},
                       {"-nofastprecision", 0},
                       {"-bestprecision", 0},
                       {"-strict", 0},
                       {"-nostrict", 0},
                       {"-posinv", 0},
                       {"-profileopts", 1},
                       {"-po", 1},
                       {"-ifcvt", 1},
                       {"-inline", 1},
                       {"-glslWerror", 0},
                       {"-debug", 0}};

// Applies the compiler arguments; false after an error message.
bool applyArguments(const CompileInput& input, Preprocessor& preprocessor,
                    Diagnostics& diagnostics) {
  SourceLocation where{std::make_shared<const std::string>(input.file), 0};
  const std::vector<std::string>& args = input.args;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.compare(0, 2, "-D") == 0) {
      std::string definition = a.substr(2);
      // A bare -D takes the following argument as its definition, so {"-D", "N=4"} and {"-DN=4"}
      // both define N as 4. With nothing after it the definition stays empty and the name check
      // reports it, as it does for "-D=4".
      if (definition.empty() && i + 1 < args.size()) definition = args[++i];
      size_t eq = definition.find('=');
      std::string name = definition.substr(0, eq);
      if (name.empty()) {
        diagnostics.error(where, "bad macro definition '" + a + "'");
        return false;
      }
      // Without '=' the substr above keeps the whole text as the name. "-DFOO" thus defines FOO as
      // 1, while "-DFOO=" defines it as empty text.
      preprocessor.define(name, eq == std::string::npos ? "1" : definition.substr(eq + 1));
      continue;
    }
    bool known = false;
    for (const auto& o : kIgnoredOptions)
      if (a == o.name) {
        known = true;
        // Steps over the option's own values, so the 4 of {"-unroll", "4"} is not taken for an
        // unknown argument.
        i += static_cast<size_t>(o.values);
      }
    if (!known && a.compare(0, 2, "-O") == 0 && a.size() == 3) known = true;
    if (!known) {
      diagnostics.error(where, "unknown compiler argument '" + a + "'");
      return false;
    }
  }
  return true;
}

// Preprocesses and parses; false after errors.
bool frontEnd(const CompileInput& input, TranslationUnit& unit, Diagnostics& diagnostics) {
  try {
    Preprocessor preprocessor(diagnostics, input.reader);
    if (!applyArguments(input, preprocessor, diagnostics)) return false;
    std::vector<Token> tokens = preprocessor.run(input.source, input.file);
    unit = parse(tokens, diagnostics);
  } catch (const CompileAbort&) {
    // The message was recorded before the throw, so false is enough for the caller.
    return false;
  }
  return true;
}

// Prototypes are passed over because they have no body to emit; of several definitions with one
// name the first in source order is returned. The pointer belongs to `unit`.
const FunctionDecl* findEntry(const TranslationUnit& unit, const std::string& name) {
  for (const auto& f : unit.functions)
    if (f->name == name && f->body) return f.get();
  return nullptr;
}

ParameterInfo parameterOf(const VarDecl& v, Diagnostics& diagnostics) {
  ParameterInfo p;
  p.name = v.name;
  p.type = v.type;
  p.loc = v.loc;
  // Number of floats a value needs: a float4x4 takes 16, a float4[3] takes 4 * 3 = 12, and a
  // sampler takes none. An arraySize below 1 counts as a single element.
  int count =
      v.type.isSampler() ? 0 : v.type.element().components() * std::max(1, v.type.arraySize);
  // An initialiser that is not a constant adds nothing to defaults, and the resize then fills with
  // zeros. The resize also cuts a longer list to the declared size.
  if (v.init) evaluateConstant(*v.init, p.defaults);
  p.defaults.resize(static_cast<size_t>(count), 0.0f);
  if (v.hasSamplerState) translateSamplerStates(v.samplerStates, p.samplerStates, diagnostics);
  return p;
}

ShaderCode shaderOf(const EmittedShader& emitted, Stage stage) {
  ShaderCode code;
  code.stage = stage;
  code.glsl = emitted.text;
  code.lines = emitted.lines;
  // Names are copied because u.decl points into the syntax tree, which is gone once the compile
  // returns.
  for (const EmittedUniform& u : emitted.uniforms)
    code.uniforms.emplace_back(u.decl->name, u.glslName);
  code.attributes = emitted.attributes;
  return code;
}

// The first parameter of a name wins. Globals are added before entry-point parameters, so a global
// hides an entry-point parameter of the same name, and entry points of an effect that use the same
// name share one parameter.
void addParameter(std::vector<ParameterInfo>& parameters, ParameterInfo p) {
  for (const ParameterInfo& q : parameters)
    if (q.name == p.name) return;
  parameters.push_back(std::move(p));
}

}  // namespace

const ProfileInfo* profileByName(const std::string& name) {
  for (const ProfileInfo& p : kProfiles)
    if (strcasecmp(p.name, name.c_str()) == 0) return &p;
  return nullptr;
}

const ProfileInfo* profileById(int id) {
  for (const ProfileInfo& p : kProfiles)
    if (p.id == id) return &p;
  return nullptr;
}

bool compileProgram(const CompileInput& input, const ProfileInfo& profile, const std::string& entry,
                    ProgramCode& out, Diagnostics& diagnostics) {
  TranslationUnit unit;
  if (!frontEnd(input, unit, diagnostics)) return false;
  TypeChecker(unit, diagnostics).run();
  if (diagnostics.hasErrors()) return false;
  const FunctionDecl* f = findEntry(unit, entry);
  if (!f) {
    diagnostics.error(SourceLocation{std::make_shared<const std::string>(input.file), 1},
                      "entry point '" + entry + "' is not defined");
    return false;
  }
  EmitRequest request;
  request.unit = &unit;
  request.entry = f;
  request.stage = profile.stage;
  // Uniforms of one name in a linked GL program are one uniform. The prefix keeps a vertex
  // program's `tint` (cg_vp_tint) apart from the `tint` of the fragment program it is paired with.
  // Effects use no prefix, because their programs share one parameter set.
  if (profile.stage == Stage::Vertex) request.uniformPrefix = "cg_vp_";
  EmittedShader emitted;
  if (!emitGlsl(request, emitted, diagnostics)) return false;
  out.shader = shaderOf(emitted, profile.stage);
  for (const auto& g : unit.globals)
    if (g->storage == StorageClass::Uniform) out.parameters.push_back(parameterOf(*g, diagnostics));
  for (const auto& p : f->params)
    if (p->isUniformParam) addParameter(out.parameters, parameterOf(*p, diagnostics));
  // parameterOf can still record errors while it translates sampler states, after the emitter has
  // succeeded.
  return !diagnostics.hasErrors();
}

bool compileEffect(const CompileInput& input, EffectCode& out, Diagnostics& diagnostics) {
  TranslationUnit unit;
  if (!frontEnd(input, unit, diagnostics)) return false;
  TypeChecker checker(unit, diagnostics);
  checker.run();
  if (diagnostics.hasErrors()) return false;
  for (const auto& g : unit.globals)
    if (g->storage == StorageClass::Uniform) out.parameters.push_back(parameterOf(*g, diagnostics));
  for (TechniqueDecl& t : unit.techniques) {
    TechniqueCode technique;
    technique.name = t.name;
    technique.loc = t.loc;
    for (PassDecl& p : t.passes) {
      PassCode pass;
      pass.name = p.name;
      pass.loc = p.loc;
      for (PassState& s : p.states) {
        // State names are matched without regard to case. A faulty state is reported and skipped
        // rather than ending the compile, so errors in later states are listed too.
        bool vertexState = strcasecmp(s.name.c_str(), "VertexProgram") == 0 ||
                           strcasecmp(s.name.c_str(), "VertexShader") == 0;
        bool fragmentState = strcasecmp(s.name.c_str(), "FragmentProgram") == 0 ||
                             strcasecmp(s.name.c_str(), "PixelShader") == 0 ||
                             strcasecmp(s.name.c_str(), "FragmentShader") == 0;
        if (!vertexState && !fragmentState) {
          if (s.isCompile) {
            diagnostics.error(s.loc, "state '" + s.name + "' does not take a compiled program");
            continue;
          }
          RenderStateSetting setting;
          if (translateRenderState(s, setting, diagnostics)) pass.states.push_back(setting);
          continue;
        }
        if (!s.isCompile) {
          diagnostics.error(s.loc, "state '" + s.name + "' needs 'compile PROFILE function(...)'");
          continue;
        }
        const ProfileInfo* profile = profileByName(s.profile);
        if (!profile) {
          diagnostics.error(s.loc, "unknown profile '" + s.profile + "'");
          continue;
        }
        Stage stage = vertexState ? Stage::Vertex : Stage::Fragment;
        if (profile->stage != stage) {
          diagnostics.error(s.loc, "profile '" + s.profile + "' is not a " +
                                       (vertexState ? "vertex" : "fragment") + " profile");
          continue;
        }
        const FunctionDecl* f = findEntry(unit, s.entry);
        if (!f) {
          diagnostics.error(s.loc, "entry point '" + s.entry + "' is not defined");
          continue;
        }
        // Compile arguments bind the entry point's uniform parameters in order.
        EmitRequest request;
        request.unit = &unit;
        request.entry = f;
        request.stage = stage;
        // `next` walks the entry point's parameters. For f(float4 p : POSITION, uniform float a,
        // uniform float b) and one argument, it skips p, binds a and stops at 2; the loop after
        // emission starts there and publishes b as an effect parameter.
        size_t next = 0;
        bool argsOk = true;
        for (ExprPtr& a : s.compileArgs) {
          while (next < f->params.size() && !f->params[next]->isUniformParam) ++next;
          if (next == f->params.size()) {
            diagnostics.error(a->loc, "too many compile arguments for '" + s.entry + "'");
            argsOk = false;
            break;
          }
          // The call stands left of && so that later arguments are checked even after one has
          // failed.
          argsOk = checker.checkGlobalExpression(a, f->params[next]->type) && argsOk;
          request.boundArguments.push_back(a.get());
          ++next;
        }
        if (!argsOk) continue;
        EmittedShader emitted;
        if (!emitGlsl(request, emitted, diagnostics)) continue;
        for (size_t i = next; i < f->params.size(); ++i)
          if (f->params[i]->isUniformParam)
            addParameter(out.parameters, parameterOf(*f->params[i], diagnostics));
        (vertexState ? pass.vertex : pass.fragment) = shaderOf(emitted, stage);
        (vertexState ? pass.hasVertex : pass.hasFragment) = true;
      }
      technique.passes.push_back(std::move(pass));
    }
    out.techniques.push_back(std::move(technique));
  }
  return !diagnostics.hasErrors();
}

}  // namespace Cg
