// Sampler parameters: texture names, texture units and sampler states.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/cg/RuntimeState.h"

using namespace CgRuntime;

namespace {

// Gives a sampler parameter, or null after an error was raised, so callers just return. A dead
// handle fails in checkParameter, and a live parameter of another type fails here.
_CGparameter* checkSampler(CGparameter handle) {
  _CGparameter* p = checkParameter(handle);
  if (p && !p->type.isSampler()) {
    raise(p->context, CG_NOT_SAMPLER_PARAM_ERROR);
    return nullptr;
  }
  return p;
}

}  // namespace

extern "C" {

void cgGLSetTextureParameter(CGparameter handle, unsigned int texture) {
  _CGparameter* p = checkSampler(handle);
  if (!p) return;
  p->texture = texture;
  // The new serial marks earlier uploads as stale, so it must change before parameterChanged
  // compares them.
  ++p->serial;
  parameterChanged(p);
}

unsigned int cgGLGetTextureParameter(CGparameter handle) {
  _CGparameter* p = checkSampler(handle);
  return p ? p->texture : 0;
}

void cgGLEnableTextureParameter(CGparameter handle) {
  _CGparameter* p = checkSampler(handle);
  if (!p) return;
  if (!haveGL()) {
    raise(p->context, CG_INVALID_PARAMETER_ERROR);
    return;
  }
  // Binds at once, whether or not the context manages textures, which is why a current GL context
  // is required.
  bindTextureUnit(*p, p->texture);
}

void cgGLDisableTextureParameter(CGparameter handle) {
  _CGparameter* p = checkSampler(handle);
  if (!p) return;
  if (!haveGL()) {
    raise(p->context, CG_INVALID_PARAMETER_ERROR);
    return;
  }
  // Only the unit is cleared. The parameter keeps its texture name, so enabling it again binds the
  // same texture.
  bindTextureUnit(*p, 0);
}

unsigned int cgGLGetTextureEnum(CGparameter handle) {
  _CGparameter* p = checkSampler(handle);
  // The GL texture enums are consecutive, so unit 17 gives GL_TEXTURE0 + 17. The result 0 stands
  // for a bad handle.
  return p ? GL_TEXTURE0 + static_cast<unsigned int>(p->unit) : 0;
}

void cgSetSamplerState(CGparameter handle) {
  _CGparameter* p = checkSampler(handle);
  if (!p) return;
  if (!haveGL()) {
    raise(p->context, CG_INVALID_PARAMETER_ERROR);
    return;
  }
  if (p->texture == 0 || p->samplerStates.empty()) return;
  // Apply on the parameter's own unit and leave the unit's binding as managed
  // binding would set it; the active unit is restored.
  GLint active = GL_TEXTURE0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  GLenum target = textureTarget(p->type);
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(p->unit));
  // glTexParameteri changes the texture bound to the active unit, so unit and texture must be
  // selected before the loop. The settings are stored in the texture object and therefore outlast
  // this binding.
  glBindTexture(target, p->texture);
  for (const Cg::SamplerSetting& s : p->samplerStates) glTexParameteri(target, s.pname, s.value);
  glActiveTexture(static_cast<GLenum>(active));
}

}  // extern "C"
