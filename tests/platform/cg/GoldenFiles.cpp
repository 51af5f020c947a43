#include "GoldenFiles.h"

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/cg/Compiler.h"

namespace CgTest {

const std::string& goldenDir() {
  static const std::string dir = std::string(QUILTMAP_TEST_DIR) + "/golden/";
  return dir;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> goldenInputs() {
  std::vector<std::string> names;
  if (DIR* d = opendir(goldenDir().c_str())) {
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

bool translate(const std::string& name, Translated& out, std::string& listing) {
  std::string source = readFile(goldenDir() + name + ".cg");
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

}  // namespace CgTest
