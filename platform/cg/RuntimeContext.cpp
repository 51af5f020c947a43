// Contexts, profiles and parameter sets.
#include <fstream>
#include <sstream>

#include "platform/cg/RuntimeState.h"

using namespace CgRuntime;

// Samplers get consecutive texture units in the order of `infos`, and other parameters use none.
// With firstUnit 2, the list sampler, float4, sampler gets units 2 and 3.
void ParameterSet::build(_CGcontext* context, const std::vector<Cg::ParameterInfo>& infos,
                         int firstUnit) {
  int unit = firstUnit;
  for (const Cg::ParameterInfo& info : infos) {
    auto p = std::make_unique<_CGparameter>();
    p->context = context;
    p->name = info.name;
    p->type = info.type;
    p->values = info.defaults;
    p->samplerStates = info.samplerStates;
    // Points into this set, so the set must stay at the same address while its parameters are in
    // use.
    p->siblings = &order;
    if (info.type.isSampler()) p->unit = unit++;
    registry().parameters.insert(p.get());
    order.push_back(p.get());
    // The move empties `p`, so the raw pointer has to be entered in the registry and in `order`
    // before it.
    owned.push_back(std::move(p));
  }
}

// The body runs before the members are destroyed, so the handles leave the registry while the
// parameters still exist.
ParameterSet::~ParameterSet() {
  for (_CGparameter* p : order) registry().parameters.erase(p);
}

namespace CgRuntime {

Cg::CompileInput compileInput(const std::string& source, const std::string& file,
                              const char** args) {
  Cg::CompileInput input;
  input.source = source;
  input.file = file;
  // `args` may be null; otherwise a null pointer must end the array.
  for (const char** a = args; a && *a; ++a) input.args.push_back(*a);
  input.reader = [](const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // An empty file sets the fail bit of `buffer`, not of `in`, so it counts as read and gives
    // empty text.
    if (in.bad()) return false;
    text = buffer.str();
    return true;
  };
  return input;
}

}  // namespace CgRuntime

extern "C" {

CGcontext cgCreateContext(void) {
  auto* context = new _CGcontext();
  registry().contexts.insert(context);
  return context;
}

void cgDestroyContext(CGcontext handle) {
  _CGcontext* context = checkContext(handle);
  if (!context) return;
  // Programs and effects are released while the context is still registered and allocated.
  for (auto& p : context->programs) releaseProgram(*p);
  for (auto& e : context->effects) releaseEffect(*e);
  registry().contexts.erase(context);
  delete context;
}

CGbool cgIsContext(CGcontext context) {
  // Compares the address only and does not read through the handle, so a context that was
  // destroyed gives CG_FALSE until its address is reused.
  return context && registry().contexts.count(context) ? CG_TRUE : CG_FALSE;
}

CGprofile cgGetProfile(const char* name) {
  const Cg::ProfileInfo* p = name ? Cg::profileByName(name) : nullptr;
  return p ? static_cast<CGprofile>(p->id) : CG_PROFILE_UNKNOWN;
}

const char* cgGetProfileString(CGprofile profile) {
  const Cg::ProfileInfo* p = Cg::profileById(profile);
  return p ? p->name : nullptr;
}

CGprofile cgGLGetLatestProfile(CGGLenum kind) {
  if (kind == CG_GL_VERTEX) return CG_PROFILE_GLSLV;
  if (kind == CG_GL_FRAGMENT) return CG_PROFILE_GLSLF;
  raise(nullptr, CG_INVALID_ENUMERANT_ERROR);
  return CG_PROFILE_UNKNOWN;
}

void cgGLSetOptimalOptions(CGprofile profile) {
  if (!Cg::profileById(profile)) raise(nullptr, CG_INVALID_PROFILE_ERROR);
}

CGbool cgGLIsProfileSupported(CGprofile profile) {
  return Cg::profileById(profile) ? CG_TRUE : CG_FALSE;
}

void cgGLRegisterStates(CGcontext context) { checkContext(context); }

void cgGLSetManageTextureParameters(CGcontext handle, CGbool flag) {
  if (_CGcontext* context = checkContext(handle)) context->manageTextures = flag != CG_FALSE;
}

CGbool cgGLGetManageTextureParameters(CGcontext handle) {
  _CGcontext* context = checkContext(handle);
  return context && context->manageTextures ? CG_TRUE : CG_FALSE;
}

}  // extern "C"
