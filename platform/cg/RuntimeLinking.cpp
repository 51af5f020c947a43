// Linked GL programs: one per vertex/fragment pair, linked on first use and kept.
// Each remembers which value (serial) of every parameter it last received, so a
// value set while another program was current reaches it when it becomes current.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <map>

#include "platform/cg/RuntimeState.h"

namespace CgRuntime {

// One GL program and the parameters that feed it. It owns neither the Cg programs nor the
// parameters. `uploaded` is the parameter's serial at the last upload, so a difference from the
// current serial means that this GL program holds an old value.
struct LinkedProgram {
  struct Slot {
    _CGparameter* parameter;
    GLint location;
    unsigned int uploaded;
  };
  _CGprogram* vertex = nullptr;
  _CGprogram* fragment = nullptr;
  GLuint program = 0;
  std::vector<Slot> slots;
};

namespace {

using Base = Cg::Base;

// Owns the linked programs. Either half of the key may be null, for a pair with only one stage.
std::map<std::pair<_CGprogram*, _CGprogram*>, std::unique_ptr<LinkedProgram>>& cache() {
  static std::map<std::pair<_CGprogram*, _CGprogram*>, std::unique_ptr<LinkedProgram>> c;
  return c;
}

void upload(const _CGparameter& p, GLint location) {
  const Cg::Type& t = p.type;
  if (t.isSampler()) return;
  GLsizei count = t.isArray() ? t.arraySize : 1;
  Cg::Type e = t.element();
  const float* v = p.values.data();
  if (e.base == Base::Float && e.isMatrix()) {
    // Row-major Cg values fill GLSL columns one Cg row after the other.
    using Upload = void (*)(GLint, GLsizei, GLboolean, const GLfloat*);
    // Indexed by [Cg rows][Cg columns]. GLSL names matrices by columns first, so a Cg float3x4
    // goes through glUniformMatrix3x4fv: three columns of four floats, each one a Cg row. That is
    // why no transposing is asked for. Shapes with a side below 2 have a null entry and are
    // skipped.
    static const Upload kUploads[5][5] = {
        {},
        {},
        {nullptr, nullptr, glUniformMatrix2fv, glUniformMatrix2x3fv, glUniformMatrix2x4fv},
        {nullptr, nullptr, glUniformMatrix3x2fv, glUniformMatrix3fv, glUniformMatrix3x4fv},
        {nullptr, nullptr, glUniformMatrix4x2fv, glUniformMatrix4x3fv, glUniformMatrix4fv}};
    if (Upload u = kUploads[e.rows][e.size]) u(location, count, GL_FALSE, v);
    return;
  }
  if (e.base == Base::Float) {
    switch (e.size) {
      case 1: glUniform1fv(location, count, v); break;
      case 2: glUniform2fv(location, count, v); break;
      case 3: glUniform3fv(location, count, v); break;
      default: glUniform4fv(location, count, v); break;
    }
    return;
  }
  // Values are stored as floats whatever the base type, but integer uniforms need the integer
  // calls. The conversion drops fractions: 2.7 becomes 2.
  std::vector<GLint> ints(p.values.begin(), p.values.end());
  switch (e.size) {
    case 1: glUniform1iv(location, count, ints.data()); break;
    case 2: glUniform2iv(location, count, ints.data()); break;
    case 3: glUniform3iv(location, count, ints.data()); break;
    default: glUniform4iv(location, count, ints.data()); break;
  }
}

// `linked.program` must be the current GL program, since glUniform1i writes to the current one.
void addSlots(LinkedProgram& linked, const _CGprogram* program) {
  if (!program) return;
  for (const auto& u : program->code.uniforms) {
    _CGparameter* p = namedIn(program->parameters->order, u.first.c_str());
    if (!p) continue;
    GLint location = glGetUniformLocation(linked.program, u.second.c_str());
    // GL returns -1 for a uniform the linker removed as unused, which is no error.
    if (location < 0) continue;
    bool present = false;
    // A parameter that already has a slot, as when both programs use one parameter set, keeps its
    // first location.
    for (const auto& s : linked.slots) present = present || s.parameter == p;
    if (present) continue;
    // The unit is written once, here; upload() skips samplers, and later changes only bind another
    // texture to that unit.
    if (p->type.isSampler()) glUniform1i(location, p->unit);
    linked.slots.push_back(LinkedProgram::Slot{p, location, 0});
  }
}

}  // namespace

unsigned int textureTarget(const Cg::Type& type) {
  switch (type.base) {
    case Base::Sampler1D: return GL_TEXTURE_1D;
    case Base::Sampler3D: return GL_TEXTURE_3D;
    case Base::SamplerRect: return GL_TEXTURE_RECTANGLE_ARB;
    case Base::SamplerCube: return GL_TEXTURE_CUBE_MAP;
    default: return GL_TEXTURE_2D;
  }
}

void bindTextureUnit(const _CGparameter& parameter, unsigned int texture) {
  // The active unit is put back afterwards, so the caller's later texture calls still go to the
  // unit it chose.
  GLint active = GL_TEXTURE0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(parameter.unit));
  glBindTexture(textureTarget(parameter.type), texture);
  glActiveTexture(static_cast<GLenum>(active));
}

// At least one of the two programs must be given. The result belongs to the cache and lives until
// forgetProgram is called for either program. Failures return null and are not cached, so the next
// call tries again.
LinkedProgram* linkPair(_CGprogram* vertex, _CGprogram* fragment) {
  auto key = std::make_pair(vertex, fragment);
  auto found = cache().find(key);
  if (found != cache().end()) return found->second.get();
  if (!haveGL()) return nullptr;
  _CGcontext* context = fragment ? fragment->context : vertex->context;
  if ((vertex && !compileShader(*vertex)) || (fragment && !compileShader(*fragment)))
    return nullptr;
  auto linked = std::make_unique<LinkedProgram>();
  linked->vertex = vertex;
  linked->fragment = fragment;
  linked->program = glCreateProgram();
  if (vertex) {
    glAttachShader(linked->program, vertex->shader);
    // Attribute locations take effect at the next link, so they are bound before glLinkProgram.
    // Attribute 3 binds the name cg_attr3 to location 3.
    for (int a : vertex->code.attributes)
      glBindAttribLocation(linked->program, static_cast<GLuint>(a),
                           ("cg_attr" + std::to_string(a)).c_str());
  }
  if (fragment) glAttachShader(linked->program, fragment->shader);
  glLinkProgram(linked->program);
  GLint ok = GL_FALSE;
  glGetProgramiv(linked->program, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetProgramiv(linked->program, GL_INFO_LOG_LENGTH, &length);
    // At least one byte is allocated so that &log[0] is usable even for an empty log; the text is
    // then cut at its first NUL.
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(linked->program, length, nullptr, &log[0]);
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    glDeleteProgram(linked->program);
    // A link error has no source line of its own, so it is reported at the first recorded line of
    // the fragment program, or of the vertex program if there is no fragment program.
    const Cg::ShaderCode& code = fragment ? fragment->code : vertex->code;
    Cg::SourceLocation loc = code.lines.empty() ? Cg::SourceLocation{} : code.lines.front();
    setListing(context, loc.fileName() + "(" + std::to_string(loc.line) +
                            ") : error: GLSL link: " + log + "\n");
    return nullptr;
  }
  GLint previous = 0;
  // addSlots needs the new program current; the previous one is restored so that linking alone
  // does not change what is drawn with.
  glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
  glUseProgram(linked->program);
  addSlots(*linked, vertex);
  addSlots(*linked, fragment);
  glUseProgram(static_cast<GLuint>(previous));
  LinkedProgram* result = linked.get();
  cache()[key] = std::move(linked);
  return result;
}

void activate(LinkedProgram* linked) {
  Bindings& b = bindings();
  b.current = linked;
  // Must come before the uploads, which write to the current program.
  glUseProgram(linked->program);
  for (auto& slot : linked->slots) {
    _CGparameter* p = slot.parameter;
    // With serial 5 and uploaded 3 the value is sent and 5 is recorded; the next activation skips
    // it if nothing was set in between.
    if (slot.uploaded != p->serial) {
      upload(*p, slot.location);
      slot.uploaded = p->serial;
    }
    // Textures are bound on every activation, because texture units are shared by all GL programs
    // and another one may have changed them.
    if (p->type.isSampler() && p->context->manageTextures) bindTextureUnit(*p, p->texture);
  }
}

// Call this before `program` is freed, as the cache is keyed by its address. Every pair containing
// it goes, and `current` is cleared first where it points at the entry being erased.
void forgetProgram(_CGprogram* program) {
  Bindings& b = bindings();
  for (auto it = cache().begin(); it != cache().end();) {
    if (it->first.first == program || it->first.second == program) {
      if (b.current == it->second.get()) b.current = nullptr;
      if (haveGL()) glDeleteProgram(it->second->program);
      it = cache().erase(it);
    } else {
      ++it;
    }
  }
}

void parameterChanged(_CGparameter* parameter) {
  LinkedProgram* linked = bindings().current;
  if (!linked || !haveGL()) return;
  GLint current = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  // If other code has made a different GL program current, the upload would land there. Returning
  // leaves `uploaded` behind the serial, so the next activate() sends the value.
  if (static_cast<GLuint>(current) != linked->program) return;
  for (auto& slot : linked->slots) {
    if (slot.parameter != parameter) continue;
    if (parameter->type.isSampler()) {
      if (parameter->context->manageTextures) bindTextureUnit(*parameter, parameter->texture);
    } else {
      upload(*parameter, slot.location);
      slot.uploaded = parameter->serial;
    }
  }
}

}  // namespace CgRuntime
