#include "gputree/CgPrograms.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>

#include "vantor/Errors/LibraryErrors.h"

namespace {

CGcontext s_Context = nullptr;
CGprofile s_VertexProfile = CG_PROFILE_UNKNOWN;
CGprofile s_FragmentProfile = CG_PROFILE_UNKNOWN;
char g_CgPath[1024] = "";

constexpr char kSeparator = '/';

void checkGl(const char* message, const char* file) {
  if (glGetError() != GL_NO_ERROR) std::fprintf(stderr, "%s%s\n", message, file);
}

// The effects' error handler throws from inside the failing call; while a loader
// compiles, it is set aside so that the loader reports the failure itself.
class ErrorHandlerSetAside {
 public:
  ErrorHandlerSetAside() : m_Handler(cgGetErrorHandler(&m_Data)) {
    cgSetErrorHandler(nullptr, nullptr);
  }
  ~ErrorHandlerSetAside() { cgSetErrorHandler(m_Handler, m_Data); }
  ErrorHandlerSetAside(const ErrorHandlerSetAside&) = delete;
  ErrorHandlerSetAside& operator=(const ErrorHandlerSetAside&) = delete;

 private:
  void* m_Data = nullptr;
  CGerrorHandlerFunc m_Handler;
};

// The failure of a compilation: the runtime's listing ("file(line) : error: ...")
// when it has one, in the message and, whole, on standard error.
[[noreturn]] void compileFailure(const char* loader, const std::string& path) {
  cgGetError();  // reported here, not at the next Cg call
  const char* listing = cgGetLastListing(s_Context);
  char error[CBrindleException::kMessageSize];
  if (listing == nullptr) {
    throw CBrindleException(brindleError(
        error,
        "\n[Cg] %s - Unable to compile %s\nYour system does not support required hardware "
        "capabilities ... (>= NV30)",
        loader, path.c_str()));
  }
  std::string text(listing);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  brindleError(error, "\n[Cg] %s - Unable to compile %s\n%s", loader, path.c_str(), text.c_str());
  // A listing cut to fit the message is written whole on standard error as well.
  if (std::strlen(error) + 1 >= sizeof error) {
    std::fprintf(stderr, "[Cg] %s - whole listing:\n%s\n", loader, text.c_str());
  }
  throw CBrindleException(error);
}

// Steps shared by both loaders; `loader` names the loader in every message, and `gap`
// goes between a GL message and the file name (the fragment loader puts a blank there).
CGprogram loadProgram(const char* loader, const char* gap, const char* file, CGprofile profile,
                      const char** args) {
  char message[128];

  std::snprintf(message, sizeof message, "[Cg] %s - GL Error (0)%s", loader, gap);
  checkGl(message, file);
  std::fprintf(stderr, "[Cg] loading %s ... ", file);

  const std::string path = cgSourcePath(g_CgPath, file);
  char error[CBrindleException::kMessageSize];
  std::FILE* probe = std::fopen(path.c_str(), "r");
  if (probe == nullptr) {
    throw CBrindleException(
        brindleError(error, "\n[Cg] %s - File %s does not exist", loader, path.c_str()));
  }
  std::fclose(probe);

  CGprogram program;
  {
    const ErrorHandlerSetAside quiet;
    program = cgCreateProgramFromFile(s_Context, CG_SOURCE, path.c_str(), profile, "main", args);
  }
  std::snprintf(message, sizeof message, "\n[Cg] %s - GL Error (1)%s", loader, gap);
  checkGl(message, file);
  if (program == nullptr) compileFailure(loader, path);

  {
    const ErrorHandlerSetAside quiet;
    cgGLLoadProgram(program);
  }
  std::snprintf(message, sizeof message, "\n[Cg] %s - GL Error (2)%s", loader, gap);
  checkGl(message, file);
  // The driver compiles the program here, and may refuse what the runtime accepted.
  if (!cgGLIsProgramLoaded(program)) compileFailure(loader, path);
  std::fputc('\n', stderr);
  return program;
}

}  // namespace

std::string cgSourcePath(const char* folder, const char* file) {
  std::string path = std::string(folder) + "/" + file;
  for (char& c : path)
    if (c == '/' || c == '\\') c = kSeparator;
  return path;
}

void initCgPrograms() {
  s_Context = cgCreateContext();
  s_VertexProfile = cgGLGetLatestProfile(CG_GL_VERTEX);
  cgGLSetOptimalOptions(s_VertexProfile);
  s_FragmentProfile = cgGLGetLatestProfile(CG_GL_FRAGMENT);
  cgGLSetOptimalOptions(s_FragmentProfile);
  switch (s_FragmentProfile) {
    case CG_PROFILE_FP20:
    case CG_PROFILE_FP30: std::fprintf(stderr, "[Cg] fragment profile FP30 selected\n"); break;
    case CG_PROFILE_FP40: std::fprintf(stderr, "[Cg] fragment profile FP40 selected\n"); break;
    case CG_PROFILE_ARBFP1: std::fprintf(stderr, "[Cg] fragment profile ARB selected\n"); break;
    default: break;
  }
  cgGLSetManageTextureParameters(s_Context, CG_TRUE);
  cgGLRegisterStates(s_Context);
  g_CgPath[0] = '\0';
}

void setCgPath(const char* path) {
  std::snprintf(g_CgPath, sizeof g_CgPath, "%s", path);
  std::fprintf(stderr, "Cg path set to: %s\n", g_CgPath);
}

const char* cgPath() { return g_CgPath; }
CGcontext cgProgramsContext() { return s_Context; }
CGprofile cgVertexProfile() { return s_VertexProfile; }
CGprofile cgFragmentProfile() { return s_FragmentProfile; }

CGprogram cg_loadVertexProgram(const char* file) {
  return loadProgram("cg_loadVertexProgram", "", file, s_VertexProfile, nullptr);
}

CGprogram cg_loadFragmentProgram(const char* file, const char** args) {
  return loadProgram("cg_loadFragmentProgram", " ", file, s_FragmentProfile, args);
}
