// Effects: techniques, passes with their programs and render states, and the
// effect parameters that all programs of the effect share.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <fstream>

#include "platform/cg/RuntimeState.h"

using namespace CgRuntime;
using Cg::RenderState;
using Cg::RenderStateSetting;

namespace {

void enable(GLenum cap, int on) {
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
}

// The GL value of a render state now.
RenderStateSetting currentState(RenderState state) {
  // Reads back the same values, in the same slots, that applyState writes, so a saved setting can
  // be replayed through it. A new RenderState needs a case in both switches.
  RenderStateSetting s;
  s.state = state;
  // Four slots, since GL_COLOR_WRITEMASK returns four values where the other queries return one.
  GLint v[4] = {0, 0, 0, 0};
  GLboolean b[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
  switch (state) {
    case RenderState::DepthTestEnable: s.values[0] = glIsEnabled(GL_DEPTH_TEST); break;
    case RenderState::CullFaceEnable: s.values[0] = glIsEnabled(GL_CULL_FACE); break;
    case RenderState::BlendEnable: s.values[0] = glIsEnabled(GL_BLEND); break;
    case RenderState::AlphaTestEnable: s.values[0] = glIsEnabled(GL_ALPHA_TEST); break;
    case RenderState::DepthMask:
      glGetBooleanv(GL_DEPTH_WRITEMASK, b);
      s.values[0] = b[0];
      break;
    case RenderState::DepthFunc:
      glGetIntegerv(GL_DEPTH_FUNC, v);
      s.values[0] = v[0];
      break;
    case RenderState::CullFace:
      glGetIntegerv(GL_CULL_FACE_MODE, v);
      s.values[0] = v[0];
      break;
    case RenderState::BlendFunc:
      glGetIntegerv(GL_BLEND_SRC, &v[0]);
      glGetIntegerv(GL_BLEND_DST, &v[1]);
      s.values[0] = v[0];
      s.values[1] = v[1];
      break;
    case RenderState::ColorMask:
      glGetBooleanv(GL_COLOR_WRITEMASK, b);
      for (int i = 0; i < 4; ++i) s.values[i] = b[i];
      break;
  }
  return s;
}

void applyState(const RenderStateSetting& s) {
  const int* v = s.values;
  switch (s.state) {
    case RenderState::DepthTestEnable: enable(GL_DEPTH_TEST, v[0]); break;
    case RenderState::CullFaceEnable: enable(GL_CULL_FACE, v[0]); break;
    case RenderState::BlendEnable: enable(GL_BLEND, v[0]); break;
    case RenderState::AlphaTestEnable: enable(GL_ALPHA_TEST, v[0]); break;
    case RenderState::DepthMask: glDepthMask(v[0] ? GL_TRUE : GL_FALSE); break;
    case RenderState::DepthFunc: glDepthFunc(static_cast<GLenum>(v[0])); break;
    case RenderState::CullFace: glCullFace(static_cast<GLenum>(v[0])); break;
    case RenderState::BlendFunc:
      glBlendFunc(static_cast<GLenum>(v[0]), static_cast<GLenum>(v[1]));
      break;
    case RenderState::ColorMask: glColorMask(v[0] != 0, v[1] != 0, v[2] != 0, v[3] != 0); break;
  }
}

// The program refers to the effect's own parameter set instead of holding one, so the programs of
// all passes share the same values. It must not outlive the effect, which owns it through the
// technique and the pass.
std::unique_ptr<_CGprogram> passProgram(_CGeffect* effect, const Cg::ShaderCode& code) {
  auto program = std::make_unique<_CGprogram>();
  program->context = effect->context;
  program->stage = code.stage;
  program->profile = code.stage == Cg::Stage::Vertex ? CG_PROFILE_GLSLV : CG_PROFILE_GLSLF;
  program->code = code;
  program->parameters = &effect->parameters;
  return program;
}

CGeffect createEffect(_CGcontext* context, const std::string& source, const std::string& file,
                      const char** args) {
  Cg::Diagnostics diagnostics;
  Cg::EffectCode code;
  if (!Cg::compileEffect(compileInput(source, file, args), code, diagnostics)) {
    setListing(context, diagnostics.listing());
    raise(context, CG_COMPILER_ERROR);
    return nullptr;
  }
  // Clears what an earlier compile left in the context's listing.
  setListing(context, "");
  auto effect = std::make_unique<_CGeffect>();
  effect->context = context;
  effect->parameters.build(context, code.parameters, 0);
  for (const Cg::TechniqueCode& t : code.techniques) {
    auto technique = std::make_unique<_CGtechnique>();
    // Back pointers stay valid when the unique_ptrs move into the vectors: the pointer moves, the
    // object does not.
    technique->effect = effect.get();
    technique->name = t.name;
    for (const Cg::PassCode& p : t.passes) {
      auto pass = std::make_unique<_CGpass>();
      pass->technique = technique.get();
      pass->name = p.name;
      if (p.hasVertex) pass->vertex = passProgram(effect.get(), p.vertex);
      if (p.hasFragment) pass->fragment = passProgram(effect.get(), p.fragment);
      pass->states = p.states;
      // The registry lists live handles: what is entered here has to be erased again in
      // releaseEffect.
      registry().passes.insert(pass.get());
      technique->passes.push_back(std::move(pass));
    }
    registry().techniques.insert(technique.get());
    effect->techniques.push_back(std::move(technique));
  }
  // Taken before the move below empties `effect`; the context owns the object from then on.
  _CGeffect* result = effect.get();
  registry().effects.insert(result);
  context->effects.push_back(std::move(effect));
  return result;
}

// Links the programs of a pass; null (listing set) on failure. A pass without
// programs gives null too, with `empty` set.
LinkedProgram* linkPass(_CGpass& pass, bool& empty) {
  // The flag tells a pass with nothing to link, which is valid, from a failed link; the null
  // result alone cannot.
  empty = !pass.vertex && !pass.fragment;
  if (empty) return nullptr;
  return linkPair(pass.vertex.get(), pass.fragment.get());
}

}  // namespace

namespace CgRuntime {

// Detaches the effect from shared state but does not free it: an active pass of the effect is
// forgotten, the programs are released and the handles leave the registry. This walks the objects,
// so the owning unique_ptr may be dropped only afterwards.
void releaseEffect(_CGeffect& effect) {
  for (auto& t : effect.techniques) {
    for (auto& p : t->passes) {
      if (bindings().activePass == p.get()) bindings().activePass = nullptr;
      if (p->vertex) releaseProgram(*p->vertex);
      if (p->fragment) releaseProgram(*p->fragment);
      registry().passes.erase(p.get());
    }
    registry().techniques.erase(t.get());
  }
  registry().effects.erase(&effect);
}

}  // namespace CgRuntime

extern "C" {

CGeffect cgCreateEffect(CGcontext handle, const char* source, const char** args) {
  _CGcontext* context = checkContext(handle);
  if (!context) return nullptr;
  if (!source) {
    raise(context, CG_INVALID_POINTER_ERROR);
    return nullptr;
  }
  return createEffect(context, source, "memory", args);
}

CGeffect cgCreateEffectFromFile(CGcontext handle, const char* file, const char** args) {
  _CGcontext* context = checkContext(handle);
  if (!context) return nullptr;
  std::string text;
  // Borrows the file reader that compileInput sets up, here with empty source and no arguments. A
  // null name skips the reading and is raised as an invalid pointer instead of a read error.
  if (!file || !compileInput("", "", nullptr).reader(file, text)) {
    setListing(context,
               std::string(file ? file : "memory") + "(0) : error: cannot read the file\n");
    raise(context, file ? CG_FILE_READ_ERROR : CG_INVALID_POINTER_ERROR);
    return nullptr;
  }
  return createEffect(context, text, file, args);
}

void cgDestroyEffect(CGeffect handle) {
  _CGeffect* effect = checkEffect(handle);
  if (!effect) return;
  // The effect still exists after this call, which the next line needs to reach its context.
  releaseEffect(*effect);
  auto& list = effect->context->effects;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == effect) {
      // Destroys the effect and invalidates `it`, so the loop has to end here.
      list.erase(it);
      break;
    }
}

CGbool cgIsEffect(CGeffect effect) {
  // Looks up the pointer value without following it, so the handle of a destroyed effect can be
  // asked about too.
  return effect && registry().effects.count(effect) ? CG_TRUE : CG_FALSE;
}

CGtechnique cgGetFirstTechnique(CGeffect handle) {
  _CGeffect* effect = checkEffect(handle);
  return effect ? firstIn(effect->techniques) : nullptr;
}

CGtechnique cgGetNextTechnique(CGtechnique handle) {
  _CGtechnique* t = checkTechnique(handle);
  return t ? nextIn(t->effect->techniques, t) : nullptr;
}

CGtechnique cgGetNamedTechnique(CGeffect handle, const char* name) {
  _CGeffect* effect = checkEffect(handle);
  return effect ? namedIn(effect->techniques, name) : nullptr;
}

const char* cgGetTechniqueName(CGtechnique handle) {
  _CGtechnique* t = checkTechnique(handle);
  // The text belongs to the technique and is valid as long as its effect exists.
  return t ? t->name.c_str() : nullptr;
}

CGbool cgValidateTechnique(CGtechnique handle) {
  _CGtechnique* t = checkTechnique(handle);
  if (!t) return CG_FALSE;
  // Reset first, so that the early returns below leave the technique unvalidated.
  t->validated = false;
  if (!haveGL()) {
    setListing(t->effect->context, "memory(0) : error: no current GL context\n");
    return CG_FALSE;
  }
  for (auto& p : t->passes) {
    bool empty = false;
    // The first pass that fails to link ends the check; passes without programs count as valid.
    if (!linkPass(*p, empty) && !empty) return CG_FALSE;
  }
  t->validated = true;
  return CG_TRUE;
}

CGbool cgIsTechniqueValidated(CGtechnique handle) {
  _CGtechnique* t = checkTechnique(handle);
  return t && t->validated ? CG_TRUE : CG_FALSE;
}

CGpass cgGetFirstPass(CGtechnique handle) {
  _CGtechnique* t = checkTechnique(handle);
  return t ? firstIn(t->passes) : nullptr;
}

CGpass cgGetNextPass(CGpass handle) {
  _CGpass* p = checkPass(handle);
  return p ? nextIn(p->technique->passes, p) : nullptr;
}

CGpass cgGetNamedPass(CGtechnique handle, const char* name) {
  _CGtechnique* t = checkTechnique(handle);
  return t ? namedIn(t->passes, name) : nullptr;
}

const char* cgGetPassName(CGpass handle) {
  _CGpass* p = checkPass(handle);
  return p ? p->name.c_str() : nullptr;
}

void cgSetPassState(CGpass handle) {
  _CGpass* pass = checkPass(handle);
  if (!pass) return;
  _CGcontext* context = pass->technique->effect->context;
  if (!haveGL()) {
    setListing(context, "memory(0) : error: no current GL context\n");
    raise(context, CG_PROGRAM_BIND_ERROR);
    return;
  }
  bool empty = false;
  // Linking comes before the changes below: on failure the active pass, the saved list and the
  // render states stay as they were.
  LinkedProgram* linked = linkPass(*pass, empty);
  if (!linked && !empty) {
    raise(context, CG_COMPILER_ERROR);
    return;
  }
  if (linked)
    activate(linked);
  else {
    // A pass without programs draws with fixed function. `current` has to follow glUseProgram, as
    // cgResetPassState reads it to decide whether a program must be dropped.
    glUseProgram(0);
    bindings().current = nullptr;
  }
  bindings().activePass = pass;
  pass->saved.clear();
  for (const RenderStateSetting& s : pass->states) {
    // Saved just before it is overwritten, state by state. If a pass sets DepthFunc twice, to A
    // and then B over an old value O, saved holds O, A.
    pass->saved.push_back(currentState(s.state));
    applyState(s);
  }
}

void cgResetPassState(CGpass handle) {
  _CGpass* pass = checkPass(handle);
  if (!pass) return;
  if (!haveGL()) return;
  // Undone in reverse: with O, A saved, A is applied first and O last, which restores the
  // original. Forward order would end on A.
  for (auto it = pass->saved.rbegin(); it != pass->saved.rend(); ++it) applyState(*it);
  pass->saved.clear();
  if (bindings().activePass == pass) bindings().activePass = nullptr;
  // Runs when no other pass is active; if one is, its program stays current.
  if (bindings().current && !bindings().activePass) {
    glUseProgram(0);
    bindings().current = nullptr;
  }
  // Comes after the pass's program is dropped, so that the context's own bindings are applied
  // last.
  applyBindings(pass->technique->effect->context);
}

CGparameter cgGetNamedEffectParameter(CGeffect handle, const char* name) {
  _CGeffect* effect = checkEffect(handle);
  // Parameters belong to the effect, not to a pass or program, so the name is looked up in the one
  // shared set.
  return effect ? namedIn(effect->parameters.order, name) : nullptr;
}

CGparameter cgGetFirstEffectParameter(CGeffect handle) {
  _CGeffect* effect = checkEffect(handle);
  return effect ? firstIn(effect->parameters.order) : nullptr;
}

}  // extern "C"
