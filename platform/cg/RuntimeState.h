#pragma once
// The runtime's objects behind the opaque Cg handles, and the process-wide GL
// binding state. Handles are checked against the registry of live objects, so a
// stale or foreign handle is an error, never a dereference.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/cg/Cg.h"
#include "platform/cg/CgGL.h"
#include "platform/cg/Compiler.h"

struct _CGcontext;
struct _CGprogram;

// A parameter: its value lives here and reaches every GL program that uses it.
struct _CGparameter {
  _CGcontext* context = nullptr;
  std::string name;
  Cg::Type type;
  std::vector<float> values;  // row-major; arrays element after element
  unsigned int serial = 1;    // bumped on every change, compared with each upload
  unsigned int texture = 0;   // sampler parameters: the GL texture name
  int unit = -1;              // sampler parameters: the texture unit
  std::vector<Cg::SamplerSetting> samplerStates;
  std::vector<_CGparameter*>* siblings = nullptr;  // the set it belongs to (iteration)
};

// Parameters of a program, or of an effect (shared by all its programs).
struct ParameterSet {
  std::vector<std::unique_ptr<_CGparameter>> owned;
  std::vector<_CGparameter*> order;

  // Adds parameters made from `infos`; sampler parameters get units from `firstUnit` up.
  void build(_CGcontext* context, const std::vector<Cg::ParameterInfo>& infos, int firstUnit);
  ~ParameterSet();
};

// A program: one GLSL shader of one stage. Effect passes own programs too.
struct _CGprogram {
  _CGcontext* context = nullptr;
  CGprofile profile = CG_PROFILE_UNKNOWN;
  Cg::Stage stage = Cg::Stage::Fragment;
  std::string source;
  Cg::ShaderCode code;
  ParameterSet ownParameters;
  ParameterSet* parameters = &ownParameters;
  unsigned int shader = 0;  // GL shader object once loaded
  bool loaded = false;
};

struct _CGpass {
  struct _CGtechnique* technique = nullptr;
  std::string name;
  std::unique_ptr<_CGprogram> vertex, fragment;
  std::vector<Cg::RenderStateSetting> states;
  std::vector<Cg::RenderStateSetting> saved;  // GL values before cgSetPassState
};

struct _CGtechnique {
  struct _CGeffect* effect = nullptr;
  std::string name;
  std::vector<std::unique_ptr<_CGpass>> passes;
  bool validated = false;
};

struct _CGeffect {
  _CGcontext* context = nullptr;
  ParameterSet parameters;
  std::vector<std::unique_ptr<_CGtechnique>> techniques;
};

struct _CGcontext {
  std::vector<std::unique_ptr<_CGprogram>> programs;
  std::vector<std::unique_ptr<_CGeffect>> effects;
  std::string listing;
  bool manageTextures = false;
};

namespace CgRuntime {

// The registry of live handles.
struct Registry {
  std::set<const void*> contexts, programs, parameters, effects, techniques, passes;
};
Registry& registry();

// Sets the pending error and calls the handler (which may throw). Call it last.
void raise(_CGcontext* context, CGerror error);

// The live object behind `handle`, or null after raising `error` (a null, stale or
// foreign handle is never dereferenced). `live` is the registry's set of that kind.
template <class T>
T* checkHandle(T* handle, const std::set<const void*>& live, CGerror error) {
  if (handle && live.count(handle)) return handle;
  raise(nullptr, error);
  return nullptr;
}
inline _CGcontext* checkContext(CGcontext c) {
  return checkHandle(c, registry().contexts, CG_INVALID_CONTEXT_HANDLE_ERROR);
}
inline _CGprogram* checkProgram(CGprogram p) {
  return checkHandle(p, registry().programs, CG_INVALID_PROGRAM_HANDLE_ERROR);
}
inline _CGparameter* checkParameter(CGparameter p) {
  return checkHandle(p, registry().parameters, CG_INVALID_PARAM_HANDLE_ERROR);
}
inline _CGeffect* checkEffect(CGeffect e) {
  return checkHandle(e, registry().effects, CG_INVALID_EFFECT_HANDLE_ERROR);
}
inline _CGtechnique* checkTechnique(CGtechnique t) {
  return checkHandle(t, registry().techniques, CG_INVALID_TECHNIQUE_HANDLE_ERROR);
}
inline _CGpass* checkPass(CGpass p) {
  return checkHandle(p, registry().passes, CG_INVALID_PASS_HANDLE_ERROR);
}

// Iteration over a list of owned (unique_ptr) or borrowed (raw pointer) objects, as the
// cgGetFirst / cgGetNext / cgGetNamed calls walk techniques, passes and parameters.
template <class List>
using ItemOf = std::remove_reference_t<decltype(**std::declval<const List&>().begin())>;
// The first object, or null if the list is empty.
template <class List>
ItemOf<List>* firstIn(const List& list) {
  return list.empty() ? nullptr : &*list.front();
}
// The object after `item`, or null if `item` is the last or not in the list.
template <class List>
ItemOf<List>* nextIn(const List& list, const void* item) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (&**it == item) return ++it == list.end() ? nullptr : &**it;
  return nullptr;
}
// The first object whose `name` is `name`, or null (also for a null name).
template <class List>
ItemOf<List>* namedIn(const List& list, const char* name) {
  if (!name) return nullptr;
  for (const auto& item : list)
    if (item->name == name) return &*item;
  return nullptr;
}

// Sets the context's listing from compiler diagnostics ("" clears it).
void setListing(_CGcontext* context, const std::string& listing);

// True when a GL context is current on this thread.
bool haveGL();

// Compiles the program's shader object; false (listing set, no error raised) if the
// driver refuses it.
bool compileShader(_CGprogram& program);

// The GL program of the vertex/fragment pair (either may be null, not both), linked
// on first use and cached; null (listing set) if linking fails.
struct LinkedProgram;
LinkedProgram* linkPair(_CGprogram* vertex, _CGprogram* fragment);
// Makes the linked program current, uploads stale values and binds managed textures.
void activate(LinkedProgram* linked);
// Forgets every linked program that uses `program` (deleting the GL objects).
void forgetProgram(_CGprogram* program);
// Brings the GL program of a changed parameter up to date if it is current.
void parameterChanged(_CGparameter* parameter);
// Binds the texture of a sampler parameter to its unit (0 unbinds).
void bindTextureUnit(const _CGparameter& parameter, unsigned int texture);
// GL_TEXTURE_2D etc. for a sampler type.
unsigned int textureTarget(const Cg::Type& type);

// Separate-program bindings (cgGLBindProgram / cgGLEnableProfile).
struct Bindings {
  _CGprogram* vertex = nullptr;
  _CGprogram* fragment = nullptr;
  bool vertexEnabled = false;
  bool fragmentEnabled = false;
  _CGpass* activePass = nullptr;
  LinkedProgram* current = nullptr;
};
Bindings& bindings();
// Applies the separate-program bindings to GL (unless a pass is active).
void applyBindings(_CGcontext* context);

// Runs the translator for a program and makes the program object; null after the
// error was raised.
_CGprogram* createProgram(_CGcontext* context, const std::string& source, const std::string& file,
                          CGprofile profile, const char* entry, const char** args);

// Releases the GL objects and handles of a program / an effect before deletion.
void releaseProgram(_CGprogram& program);
void releaseEffect(_CGeffect& effect);

// Builds a compiler input from a source text, its file name and argument list.
Cg::CompileInput compileInput(const std::string& source, const std::string& file,
                              const char** args);

}  // namespace CgRuntime
