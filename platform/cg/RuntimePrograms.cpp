// Programs: creation through the translator, GL shader objects, and the
// vertex/fragment bindings of cgGLBindProgram and cgGLEnableProfile.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/cg/RuntimeState.h"

using namespace CgRuntime;

namespace {

// Texture units of sampler parameters: a fragment program's samplers take units 0 to 15
// and a vertex program's 16 to 31, so the samplers of any vertex/fragment pair never
// share a unit while each parameter keeps one fixed unit (cgGLGetTextureEnum).
constexpr int kUnitsPerStage = 16;

// A listing line for a program with more samplers than its stage's units, or "".
std::string samplerLimitListing(const std::vector<Cg::ParameterInfo>& parameters, Cg::Stage stage) {
  // Walks the parameters in list order, so the one reported is the first past the limit: with 17
  // samplers it is the 17th. The || stops at a non-sampler before the increment, which keeps
  // ordinary parameters out of the count.
  int samplers = 0;
  for (const Cg::ParameterInfo& p : parameters) {
    if (!p.type.isSampler() || ++samplers <= kUnitsPerStage) continue;
    return p.loc.fileName() + "(" + std::to_string(p.loc.line) + ") : error: sampler '" + p.name +
           "' is one more than the " + std::to_string(kUnitsPerStage) + " texture units of a " +
           (stage == Cg::Stage::Vertex ? "vertex" : "fragment") + " program\n";
  }
  return "";
}

// The GLSL line a driver message names ("0:12(5): error: ..." or "0(12) : error ..."), or 0.
int driverLine(const std::string& message) {
  // The leading number is the driver's source string index and the number after the ':' or '(' is
  // the line. For "0:12(5): error" the first loop stops at index 1, the colon is skipped and the
  // result is 12.
  size_t i = 0;
  while (i < message.size() && std::isdigit(static_cast<unsigned char>(message[i]))) ++i;
  if (i == 0 || i >= message.size() || (message[i] != ':' && message[i] != '(')) return 0;
  ++i;
  int line = 0;
  size_t start = i;
  while (i < message.size() && std::isdigit(static_cast<unsigned char>(message[i])))
    line = line * 10 + (message[i++] - '0');
  // A separator without digits after it counts as no line, the same result as for a message in
  // another format.
  return i > start ? line : 0;
}

// Turns a driver log into listing lines at the Cg lines of the generated ones.
std::string driverListing(const std::string& log, const Cg::ShaderCode& code, const char* what) {
  std::string listing;
  std::istringstream in(log);
  std::string message;
  while (std::getline(in, message)) {
    if (message.empty()) continue;
    int glslLine = driverLine(message);
    Cg::SourceLocation loc;
    if (glslLine > 0 && glslLine <= static_cast<int>(code.lines.size()))
      loc = code.lines[static_cast<size_t>(glslLine - 1)];
    else if (!code.lines.empty())
      loc = code.lines.front();
    listing += loc.fileName() + "(" + std::to_string(loc.line) + ") : error: " + what;
    if (glslLine > 0) listing += " line " + std::to_string(glslLine);
    listing += ": " + message + "\n";
  }
  // A driver may refuse a shader and leave the log empty; the listing still gets a line then, so
  // the failure does not go unexplained.
  if (listing.empty())
    listing = "memory(0) : error: " + std::string(what) + ": failed without a message\n";
  return listing;
}

}  // namespace

namespace CgRuntime {

Bindings& bindings() {
  // One shared state for the whole process, made on the first call. It holds plain pointers and
  // owns no program, so a program has to be taken out of it before deletion (releaseProgram).
  static Bindings b;
  return b;
}

bool compileShader(_CGprogram& program) {
  // A loaded program keeps its shader object, so a second load neither compiles again nor leaks
  // the first object.
  if (program.loaded) return true;
  if (!haveGL()) {
    setListing(program.context, "memory(0) : error: no current GL context\n");
    return false;
  }
  GLuint shader =
      glCreateShader(program.stage == Cg::Stage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
  const char* text = program.code.glsl.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the closing NUL and is 0 if there is no log. At least one byte
    // is allocated so that &log[0] names a real element.
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, &log[0]);
    // Cuts the text at the first NUL, which would otherwise end up inside the last message of the
    // listing.
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    // The program itself is left untouched on failure: shader stays 0 and loaded stays false, so a
    // later call tries again.
    glDeleteShader(shader);
    setListing(program.context, driverListing(log, program.code, "GLSL"));
    return false;
  }
  program.shader = shader;
  program.loaded = true;
  return true;
}

// Removes each reference to the program before it is deleted: linked GL programs, the bound slots,
// the shader object and the registry entry. The program object itself stays in its owner's list,
// and the owner must erase it afterwards.
void releaseProgram(_CGprogram& program) {
  forgetProgram(&program);
  Bindings& b = bindings();
  // Without this the next applyBindings would follow a pointer to a deleted program.
  if (b.vertex == &program) b.vertex = nullptr;
  if (b.fragment == &program) b.fragment = nullptr;
  if (program.shader && haveGL()) glDeleteShader(program.shader);
  program.shader = 0;
  registry().programs.erase(&program);
}

void applyBindings(_CGcontext* context) {
  Bindings& b = bindings();
  // While a pass is active the bound programs and enable flags are still recorded, but GL is left
  // alone. A later call made with no active pass applies them.
  if (b.activePass) return;
  // A stage takes part only if its profile is enabled and a program is bound, so binding and
  // enabling may come in either order.
  _CGprogram* v = b.vertexEnabled ? b.vertex : nullptr;
  _CGprogram* f = b.fragmentEnabled ? b.fragment : nullptr;
  if (!v && !f) {
    // With neither stage in use GL returns to fixed function. GL is called only if a linked
    // program was current, so repeated disables cost nothing.
    if (b.current && haveGL()) glUseProgram(0);
    b.current = nullptr;
    return;
  }
  LinkedProgram* linked = linkPair(v, f);
  if (!linked) {
    glUseProgram(0);
    // The state is brought to "no program" before the error is raised, because the handler may
    // throw and nothing after raise is sure to run.
    b.current = nullptr;
    raise(context, CG_PROGRAM_LINK_ERROR);
    return;
  }
  activate(linked);
}

_CGprogram* createProgram(_CGcontext* context, const std::string& source, const std::string& file,
                          CGprofile profile, const char* entry, const char** args) {
  const Cg::ProfileInfo* info = Cg::profileById(profile);
  if (!info) {
    // CG_PROFILE_UNKNOWN itself is an invalid argument, while another value without an entry is a
    // profile the translator does not know.
    raise(context,
          profile == CG_PROFILE_UNKNOWN ? CG_INVALID_PROFILE_ERROR : CG_UNKNOWN_PROFILE_ERROR);
    return nullptr;
  }
  Cg::Diagnostics diagnostics;
  Cg::ProgramCode code;
  if (!Cg::compileProgram(compileInput(source, file, args), *info, entry ? entry : "main", code,
                          diagnostics)) {
    setListing(context, diagnostics.listing());
    raise(context, CG_COMPILER_ERROR);
    return nullptr;
  }
  std::string tooMany = samplerLimitListing(code.parameters, info->stage);
  // Runs for a good program too: the text is "" then, which clears the listing of an earlier
  // failure.
  setListing(context, tooMany);
  if (!tooMany.empty()) {
    raise(context, CG_COMPILER_ERROR);
    return nullptr;
  }
  auto program = std::make_unique<_CGprogram>();
  program->context = context;
  program->profile = profile;
  program->stage = info->stage;
  program->source = source;
  // Moves just the shader part out of the local result; its parameters are still needed by build
  // on the next line.
  program->code = std::move(code.shader);
  program->ownParameters.build(context, code.parameters,
                               info->stage == Cg::Stage::Vertex ? kUnitsPerStage : 0);
  // The raw pointer is taken before ownership moves to the context. It stays valid as the handle
  // because the object keeps its heap address when the vector grows.
  _CGprogram* result = program.get();
  registry().programs.insert(result);
  context->programs.push_back(std::move(program));
  return result;
}

}  // namespace CgRuntime

extern "C" {

CGprogram cgCreateProgram(CGcontext handle, CGenum type, const char* source, CGprofile profile,
                          const char* entry, const char** args) {
  _CGcontext* context = checkContext(handle);
  if (!context) return nullptr;
  if (type != CG_SOURCE || !source) {
    // A wrong type and a null source share this listing text, and the error code tells them apart.
    setListing(context, "memory(0) : error: only Cg source programs are supported\n");
    raise(context, type != CG_SOURCE ? CG_INVALID_ENUMERANT_ERROR : CG_INVALID_POINTER_ERROR);
    return nullptr;
  }
  return createProgram(context, source, "memory", profile, entry, args);
}

CGprogram cgCreateProgramFromFile(CGcontext handle, CGenum type, const char* file,
                                  CGprofile profile, const char* entry, const char** args) {
  _CGcontext* context = checkContext(handle);
  if (!context) return nullptr;
  if (type != CG_SOURCE || !file) {
    raise(context, type != CG_SOURCE ? CG_INVALID_ENUMERANT_ERROR : CG_INVALID_POINTER_ERROR);
    return nullptr;
  }
  std::string text;
  // An input with an empty source is built just to borrow its file reader; createProgram builds
  // the real one from the text read here.
  Cg::CompileInput input = compileInput("", file, nullptr);
  if (!input.reader(file, text)) {
    setListing(context, std::string(file) + "(0) : error: cannot read the file\n");
    raise(context, CG_FILE_READ_ERROR);
    return nullptr;
  }
  return createProgram(context, text, file, profile, entry, args);
}

void cgDestroyProgram(CGprogram handle) {
  _CGprogram* program = checkProgram(handle);
  if (!program) return;
  releaseProgram(*program);
  // The list belongs to the context, so the reference outlives the program. Erasing destroys the
  // program and invalidates the iterator, hence the break.
  auto& list = program->context->programs;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == program) {
      list.erase(it);
      break;
    }
}

CGbool cgIsProgram(CGprogram program) {
  // Asks the registry directly instead of using checkProgram, so a dead or null handle gives
  // CG_FALSE without raising an error.
  return program && registry().programs.count(program) ? CG_TRUE : CG_FALSE;
}

CGprofile cgGetProgramProfile(CGprogram handle) {
  _CGprogram* program = checkProgram(handle);
  return program ? program->profile : CG_PROFILE_UNKNOWN;
}

const char* cgGetProgramString(CGprogram handle, CGprogramString which) {
  _CGprogram* program = checkProgram(handle);
  if (!program) return nullptr;
  // A value other than CG_PROGRAM_SOURCE gives the generated GLSL. Both pointers lead into the
  // program's own strings and end with it.
  return which == CG_PROGRAM_SOURCE ? program->source.c_str() : program->code.glsl.c_str();
}

void cgGLLoadProgram(CGprogram handle) {
  _CGprogram* program = checkProgram(handle);
  if (!program) return;
  // compileShader makes the same test, but its false result is raised as a compiler error; testing
  // here first reports a missing context as a load error.
  if (!haveGL()) {
    setListing(program->context, "memory(0) : error: no current GL context\n");
    raise(program->context, CG_PROGRAM_LOAD_ERROR);
    return;
  }
  if (!compileShader(*program)) raise(program->context, CG_COMPILER_ERROR);
}

CGbool cgGLIsProgramLoaded(CGprogram handle) {
  _CGprogram* program = checkProgram(handle);
  return program && program->loaded ? CG_TRUE : CG_FALSE;
}

void cgGLBindProgram(CGprogram handle) {
  _CGprogram* program = checkProgram(handle);
  if (!program) return;
  // Only a loaded program has a shader object to link, so cgGLLoadProgram must come first. A
  // refused bind leaves the previous binding in place.
  if (!program->loaded) {
    raise(program->context, CG_PROGRAM_NOT_LOADED_ERROR);
    return;
  }
  Bindings& b = bindings();
  (program->stage == Cg::Stage::Vertex ? b.vertex : b.fragment) = program;
  applyBindings(program->context);
}

// The profile is used only for its stage, so a profile of the same stage clears the slot even if
// the bound program was made with another one.
void cgGLUnbindProgram(CGprofile profile) {
  const Cg::ProfileInfo* info = Cg::profileById(profile);
  if (!info) {
    raise(nullptr, CG_INVALID_PROFILE_ERROR);
    return;
  }
  Bindings& b = bindings();
  (info->stage == Cg::Stage::Vertex ? b.vertex : b.fragment) = nullptr;
  applyBindings(nullptr);
}

void cgGLEnableProfile(CGprofile profile) {
  const Cg::ProfileInfo* info = Cg::profileById(profile);
  if (!info) {
    raise(nullptr, CG_INVALID_PROFILE_ERROR);
    return;
  }
  Bindings& b = bindings();
  (info->stage == Cg::Stage::Vertex ? b.vertexEnabled : b.fragmentEnabled) = true;
  // Link errors are raised on the context of the program just enabled; with nothing bound to the
  // stage there is no context to name.
  _CGprogram* p = info->stage == Cg::Stage::Vertex ? b.vertex : b.fragment;
  applyBindings(p ? p->context : nullptr);
}

// The bound program stays in its slot, so enabling the stage again brings it back without a new
// bind. If the other stage is still in use, it is now linked on its own.
void cgGLDisableProfile(CGprofile profile) {
  const Cg::ProfileInfo* info = Cg::profileById(profile);
  if (!info) {
    raise(nullptr, CG_INVALID_PROFILE_ERROR);
    return;
  }
  Bindings& b = bindings();
  (info->stage == Cg::Stage::Vertex ? b.vertexEnabled : b.fragmentEnabled) = false;
  applyBindings(nullptr);
}

}  // extern "C"
