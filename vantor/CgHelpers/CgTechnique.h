#pragma once
// A named technique of a CgShader's effect.

#include <string>

#include "vantor/CgHelpers/CgShader.h"

namespace Vantor {
namespace CgHelpers {

class CgTechnique {
 public:
  // Looks the technique up in `shader` (which must outlive it), validates it and makes
  // it the shader's active technique. Throws CgException "... Shader is not ready !
  // (call init before load parameters)", "... does not exist !" or "... is not valid !".
  void init(CgShader& shader, const char* name);

  // Makes it the shader's active technique, for the next begin. Throws CgException
  // when used before init.
  void activate();

  const std::string& name() const { return m_Name; }

 private:
  CgShader* m_Shader = nullptr;
  CGtechnique m_Handle = nullptr;
  std::string m_Name = "[null]";
};

}  // namespace CgHelpers
}  // namespace Vantor
