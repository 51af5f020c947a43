#pragma once
// A Cg effect compiled from a source text, with the technique that `begin` runs.
// Every misuse and every Cg failure is a CgException naming the shader.

#include <string>

#include "platform/cg/Cg.h"
#include "vantor/CgHelpers/CgException.h"

namespace Vantor {
namespace CgHelpers {

class CgShader {
 public:
  CgShader() = default;

  // Compiles `source` with "-DOPENGL", "-DCG_PROFILE_VP=vp40", "-DCG_PROFILE_FP=fp40"
  // and `extraArgs` (null-terminated list, may be null; fewer than 125 entries). The
  // first call in the process creates the Cg context. A shader may be initialised
  // again: its old effect is destroyed. The first technique becomes active. Throws
  // CgException on compile errors (through the error handler) and
  // "CgShader::init - cgCreateEffect failed !".
  void init(const char* source, const char** extraArgs);

  // Runs the first pass of the active technique until `end`; no nesting (hard
  // assertion "m_ActivePass == NULL"). Throws CgException on Cg or GL errors.
  void begin();
  void end();

  const std::string& name() const { return m_Name; }
  CGeffect effect() const { return m_Effect; }
  void setActiveTechnique(CGtechnique technique) { m_ActiveTechnique = technique; }
  CGtechnique activeTechnique() const { return m_ActiveTechnique; }

 private:
  void authorize() const;

  std::string m_Name = "[null]";
  CGeffect m_Effect = nullptr;
  CGpass m_ActivePass = nullptr;
  CGtechnique m_ActiveTechnique = nullptr;
};

// The process-wide Cg context of the effects; null before the first CgShader::init.
CGcontext cgEffectsContext();

// Number of CgShader::init calls so far.
int cgInitCount();

namespace Cg {
// Throws CgException (after a line on standard error) when the runtime has a pending
// error ("<error text> <where>") or, failing that, GL has one
// ("Cg::checkError - gl error - <where> ").
void checkError(const char* where);
}  // namespace Cg

}  // namespace CgHelpers
}  // namespace Vantor
