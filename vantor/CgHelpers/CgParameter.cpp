/*
 * Connects a name in a compiled effect to a Cg handle and writes values through it. init stores
 * the effect and handle, and the setters check both through authorize before calling the runtime.
 * The handle belongs to the effect it came from, so once the shader is initialised again this init
 * has to be repeated too.
 */
#include "vantor/CgHelpers/CgParameter.h"

#include <cstdio>

#include "platform/cg/CgGL.h"

namespace Vantor {
namespace CgHelpers {

void CgParameter::init(const CgShader& shader, const char* name) {
  char message[Errors::Fatal::kMessageSize];
  if (shader.effect() == nullptr) {
    std::snprintf(message, sizeof message,
                  "CgParameter::init - shader '%s' - parameter '%s' - Shader is not ready ! "
                  "(call init before load parameters)",
                  shader.name().c_str(), name);
    throw CgException(message);
  }
  m_Effect = shader.effect();
  m_Name = name;
  m_Handle = cgGetNamedEffectParameter(m_Effect, name);
  // The null handle stays stored, so a setter called after this failure throws in authorize.
  if (m_Handle == nullptr) {
    std::snprintf(message, sizeof message,
                  "CgParameter::init - shader '%s' - parameter '%s' does not exist !",
                  shader.name().c_str(), name);
    throw CgException(message);
  }
}

void CgParameter::authorize() const {
  if (m_Effect == nullptr || m_Handle == nullptr) {
    throw CgException("CgParameter::authorize - parameter used without having been initialized !");
  }
}

void CgParameter::set(float x) {
  authorize();
  cgSetParameter1f(m_Handle, x);
}

void CgParameter::set(float x, float y) {
  authorize();
  cgSetParameter2f(m_Handle, x, y);
}

void CgParameter::set(float x, float y, float z) {
  authorize();
  cgSetParameter3f(m_Handle, x, y, z);
}

void CgParameter::set(float x, float y, float z, float w) {
  authorize();
  cgSetParameter4f(m_Handle, x, y, z, w);
}

// The texture is bound first because the sampler states are applied to the texture currently
// bound; it remains bound afterwards.
void CgParameter::setTexture(GLuint texture) {
  authorize();
  glBindTexture(GL_TEXTURE_2D, texture);
  cgGLSetTextureParameter(m_Handle, texture);
  cgSetSamplerState(m_Handle);
}

}  // namespace CgHelpers
}  // namespace Vantor
