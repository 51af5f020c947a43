// Golden files: every golden/*.cg is translated and compared with the GLSL in the
// matching .glsl file; a mismatch shows a unified diff. With
// QUILTMAP_UPDATE_GOLDEN=1 the expected files are rewritten instead. Every expected
// shader must also compile (and every pass link) on this machine's GL.
//
// The first line of an input says what to build:
//   // golden: program <profile> <entry> [arguments...]
//   // golden: effect [arguments...]
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "GlTestContext.h"
#include "platform/cg/Compiler.h"

namespace {

const std::string kDir = std::string(QUILTMAP_TEST_DIR) + "/golden/";

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> goldenInputs() {
  std::vector<std::string> names;
  if (DIR* d = opendir(kDir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 3 && n.compare(n.size() - 3, 3, ".cg") == 0)
        names.push_back(n.substr(0, n.size() - 3));
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct Translated {
  std::string text;                                        // all shaders with their headers
  std::vector<std::pair<std::string, std::string>> pairs;  // vertex, fragment GLSL ("" if absent)
};

bool translate(const std::string& name, Translated& out, std::string& listing) {
  std::string source = readFile(kDir + name + ".cg");
  std::istringstream header(source.substr(0, source.find('\n')));
  std::string slashes, tag, kind;
  header >> slashes >> tag >> kind;
  Cg::CompileInput input;
  input.source = source;
  input.file = name + ".cg";
  std::string word;
  std::string profile, entry;
  if (kind == "program") header >> profile >> entry;
  while (header >> word) input.args.push_back(word);
  Cg::Diagnostics diagnostics;
  if (kind == "program") {
    Cg::ProgramCode code;
    const Cg::ProfileInfo* p = Cg::profileByName(profile);
    if (!p || !Cg::compileProgram(input, *p, entry, code, diagnostics)) {
      listing = diagnostics.listing();
      return false;
    }
    bool vertex = p->stage == Cg::Stage::Vertex;
    out.text = std::string("// ---- program ") + (vertex ? "vertex" : "fragment") + "\n" +
               code.shader.glsl;
    out.pairs.emplace_back(vertex ? code.shader.glsl : "", vertex ? "" : code.shader.glsl);
    return true;
  }
  Cg::EffectCode code;
  if (!Cg::compileEffect(input, code, diagnostics)) {
    listing = diagnostics.listing();
    return false;
  }
  for (const auto& t : code.techniques)
    for (const auto& p : t.passes) {
      std::string label = "// ---- technique " + t.name + " pass " + p.name;
      if (p.hasVertex) out.text += label + " vertex\n" + p.vertex.glsl;
      if (p.hasFragment) out.text += label + " fragment\n" + p.fragment.glsl;
      out.pairs.emplace_back(p.hasVertex ? p.vertex.glsl : "",
                             p.hasFragment ? p.fragment.glsl : "");
    }
  return true;
}

// Compiles and links one pair on GL; "" or the driver's log.
std::string compileOnGL(const std::string& vertex, const std::string& fragment) {
  std::string log;
  GLuint program = glCreateProgram();
  for (int i = 0; i < 2; ++i) {
    const std::string& text = i == 0 ? vertex : fragment;
    if (text.empty()) continue;
    GLuint shader = glCreateShader(i == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const char* p = text.c_str();
    glShaderSource(shader, 1, &p, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char buffer[4096] = {0};
      glGetShaderInfoLog(shader, sizeof buffer - 1, nullptr, buffer);
      log += std::string(i == 0 ? "vertex: " : "fragment: ") + buffer;
    }
    glAttachShader(program, shader);
    glDeleteShader(shader);
  }
  if (log.empty()) {
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      char buffer[4096] = {0};
      glGetProgramInfoLog(program, sizeof buffer - 1, nullptr, buffer);
      log += std::string("link: ") + buffer;
    }
  }
  glDeleteProgram(program);
  return log;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, MatchesTheExpectedGlslAndCompilesOnGL) {
  const std::string& name = GetParam();
  Translated actual;
  std::string listing;
  ASSERT_TRUE(translate(name, actual, listing)) << listing;
  const std::string expectedPath = kDir + name + ".glsl";
  const char* update = std::getenv("QUILTMAP_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::ofstream(expectedPath, std::ios::binary) << actual.text;
  }
  std::string expected = readFile(expectedPath);
  if (expected != actual.text) {
    std::string actualPath = std::string(::testing::TempDir()) + "/" + name + ".actual.glsl";
    std::ofstream(actualPath, std::ios::binary) << actual.text;
    std::string diff;
    std::string command = "diff -u '" + expectedPath + "' '" + actualPath + "'";
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[512];
      while (fgets(buffer, sizeof buffer, pipe)) diff += buffer;
      pclose(pipe);
    }
    ADD_FAILURE() << "GLSL of " << name << ".cg differs from " << expectedPath
                  << " (QUILTMAP_UPDATE_GOLDEN=1 rewrites it):\n"
                  << diff;
  }
  CgTest::ensureGLContext();
  for (const auto& pair : actual.pairs) EXPECT_EQ(compileOnGL(pair.first, pair.second), "") << name;
}

INSTANTIATE_TEST_SUITE_P(Files, Golden, ::testing::ValuesIn(goldenInputs()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

}  // namespace
