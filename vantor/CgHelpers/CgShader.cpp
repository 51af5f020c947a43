/*
 * Compiles Cg effects in one shared context and brackets drawing with the first pass of the active
 * technique. The first init creates the context and installs an error handler that turns runtime
 * errors into exceptions; begin and end then set and reset the pass state, each finishing with
 * checkError. The argument array is shared by all shaders and refilled on each init.
 */
#include "vantor/CgHelpers/CgShader.h"

#include <GL/gl.h>

#include <cstdio>

#include "platform/cg/CgGL.h"

namespace Vantor {
namespace CgHelpers {

namespace {

CGcontext g_cgContext = nullptr;
int s_CgInitCounter = 0;
const char* s_Args[128];

// Called by the runtime inside the failing call; the exception leaves through it.
void errorHandler(CGcontext context, CGerror error, void*) {
  std::fprintf(stderr, "Cg error: %s\n", cgGetErrorString(error));
  const char* listing = context != nullptr ? cgGetLastListing(context) : nullptr;
  if (listing != nullptr && listing[0] != '\0') {
    std::fprintf(stderr, " last listing: %s\n", listing);
  }
  throw CgException("Cg Error (see std::err)");
}

// The handler is installed before the remaining setup so that errors there reach it. States must
// be registered before an effect is created, or its pass assignments would not be recognised.
void createContext() {
  VANTOR_ASSERT_TEXT(g_cgContext == nullptr, "g_cgContext == NULL");
  g_cgContext = cgCreateContext();
  cgSetErrorHandler(errorHandler, nullptr);
  cgGLSetManageTextureParameters(g_cgContext, CG_TRUE);
  cgGLSetOptimalOptions(cgGLGetLatestProfile(CG_GL_VERTEX));
  cgGLSetOptimalOptions(cgGLGetLatestProfile(CG_GL_FRAGMENT));
  cgGLRegisterStates(g_cgContext);
}

}  // namespace

CGcontext cgEffectsContext() { return g_cgContext; }
int cgInitCount() { return s_CgInitCounter; }

void CgShader::init(const char* source, const char** extraArgs) {
  VANTOR_CHECK_TEXT(s_CgInitCounter >= 0, "s_CgInitCounter >= 0");
  int nargs = 0;
  s_Args[nargs++] = "-DOPENGL";
  s_Args[nargs++] = "-DCG_PROFILE_VP=vp40";
  s_Args[nargs++] = "-DCG_PROFILE_FP=fp40";
  for (const char** a = extraArgs; a != nullptr && *a != nullptr; ++a) {
    VANTOR_ASSERT(nargs < 128);
    s_Args[nargs++] = *a;
  }
  // The terminating null needs a slot as well: three fixed arguments and 124 extra ones leave
  // nargs at 127, the last index, while a 125th extra fails here.
  VANTOR_ASSERT(nargs < 128);
  s_Args[nargs] = nullptr;

  if (s_CgInitCounter == 0) createContext();
  ++s_CgInitCounter;

  // Clearing the handles before compiling means that a compile error, which leaves cgCreateEffect
  // as an exception, ends with a null effect that authorize rejects.
  if (m_Effect != nullptr) {
    cgDestroyEffect(m_Effect);
    m_Effect = nullptr;
    m_ActiveTechnique = nullptr;
  }
  m_Name = "[dynamic]";
  m_Effect = cgCreateEffect(g_cgContext, source, s_Args);
  if (m_Effect == nullptr) throw CgException("CgShader::init - cgCreateEffect failed !");
  m_ActiveTechnique = cgGetFirstTechnique(m_Effect);
}

void CgShader::authorize() const {
  if (m_Effect == nullptr) {
    throw CgException("CgShader::authorize - shader used without having been initialized !");
  }
}

void CgShader::begin() {
  authorize();
  VANTOR_ASSERT_TEXT(m_ActiveTechnique != nullptr, "m_ActiveTechnique != NULL");
  // A non-null m_ActivePass marks the span between begin and end.
  VANTOR_ASSERT_TEXT(m_ActivePass == nullptr, "m_ActivePass == NULL");
  m_ActivePass = cgGetFirstPass(m_ActiveTechnique);
  cgSetPassState(m_ActivePass);
  Cg::checkError("(begin)");
}

void CgShader::end() {
  authorize();
  if (m_ActivePass != nullptr) {
    cgResetPassState(m_ActivePass);
    m_ActivePass = nullptr;
  }
  Cg::checkError("(end)");
}

namespace Cg {

// Cg errors take precedence over GL ones. A pending GL error may stem from an earlier call, so
// `where` tells where it was noticed, not necessarily where it arose.
void checkError(const char* where) {
  const CGerror error = cgGetError();
  char message[Errors::Fatal::kMessageSize];
  if (error != CG_NO_ERROR) {
    std::fprintf(stderr, "%s %s\n", cgGetErrorString(error), where);
    std::snprintf(message, sizeof message, "%s %s", cgGetErrorString(error), where);
    throw CgException(message);
  }
  if (glGetError() != GL_NO_ERROR) {
    std::fprintf(stderr, "Cg::checkError - gl error - %s\n", where);
    std::snprintf(message, sizeof message, "Cg::checkError - gl error - %s ", where);
    throw CgException(message);
  }
}

}  // namespace Cg

}  // namespace CgHelpers
}  // namespace Vantor
