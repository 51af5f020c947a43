#pragma once
// A named parameter of a CgShader's effect.

#include <GL/gl.h>

#include <string>

#include "vantor/CgHelpers/CgShader.h"

namespace Vantor {
namespace CgHelpers {

class CgParameter {
 public:
  // Looks the effect parameter up in `shader`. Throws CgException "... Shader is not
  // ready ! (call init before load parameters)" or "... does not exist !".
  void init(const CgShader& shader, const char* name);

  // Set the value; each throws CgException when used before init.
  void set(float x);
  void set(float x, float y);
  void set(float x, float y, float z);
  void set(float x, float y, float z, float w);
  // Binds GL texture `texture` to the sampler and applies the sampler-state block of
  // the source (filtering, wrapping).
  void setTexture(GLuint texture);

  const std::string& name() const { return m_Name; }
  CGparameter handle() const { return m_Handle; }

 private:
  void authorize() const;

  CGeffect m_Effect = nullptr;
  CGparameter m_Handle = nullptr;
  std::string m_Name = "[null]";
};

}  // namespace CgHelpers
}  // namespace Vantor
