/*
 * Finds a technique by name, validates it and selects it in its shader. init keeps a pointer to
 * the shader, and activate uses that pointer to switch back after another technique was selected.
 * Selecting issues no GL calls; the choice takes effect at the shader's next begin.
 */
#include "vantor/CgHelpers/CgTechnique.h"

#include <cstdio>
#include <string>

namespace Vantor {
namespace CgHelpers {

namespace {

// `format` must contain exactly two %s, filled with the shader name and then the technique name.
[[noreturn]] void techniqueError(const char* format, const CgShader& shader, const char* name) {
  char message[Errors::Fatal::kMessageSize];
  std::snprintf(message, sizeof message, format, shader.name().c_str(), name);
  throw CgException(message);
}

// The driver's listing of the failed validation says why: it follows the message
// and goes on standard error.
[[noreturn]] void invalidTechnique(const CgShader& shader, const char* name) {
  // The null check matters because a std::string cannot be built from a null pointer. Trailing
  // newlines are dropped so that the message ends cleanly.
  std::string listing =
      cgGetLastListing(cgEffectsContext()) != nullptr ? cgGetLastListing(cgEffectsContext()) : "";
  while (!listing.empty() && listing.back() == '\n') listing.pop_back();
  char message[Errors::Fatal::kMessageSize];
  std::snprintf(message, sizeof message,
                "CgTechnique::init - shader '%s' - technique '%s' is not valid !%s%s",
                shader.name().c_str(), name, listing.empty() ? "" : "\n", listing.c_str());
  std::fprintf(stderr, "%s\n", message);
  throw CgException(message);
}

}  // namespace

void CgTechnique::init(CgShader& shader, const char* name) {
  m_Shader = &shader;
  if (shader.effect() == nullptr) {
    techniqueError(
        "CgTechnique::init - shader '%s' - technique '%s' - Shader is not ready ! (call init "
        "before load parameters)",
        shader, name);
  }
  m_Handle = cgGetNamedTechnique(shader.effect(), name);
  if (m_Handle == nullptr) {
    techniqueError("CgTechnique::init - shader '%s' - technique '%s' does not exist !", shader,
                   name);
  }
  // Validation comes before selection, so a technique that fails it does not replace the shader's
  // active one.
  if (!cgValidateTechnique(m_Handle)) invalidTechnique(shader, name);
  shader.setActiveTechnique(m_Handle);
  m_Name = name;
}

void CgTechnique::activate() {
  if (m_Shader == nullptr || m_Handle == nullptr) {
    throw CgException("CgTechnique::authorize - technique used without having been initialized !");
  }
  m_Shader->setActiveTechnique(m_Handle);
}

}  // namespace CgHelpers
}  // namespace Vantor
