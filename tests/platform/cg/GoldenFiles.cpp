/*
 * Runs the Cg translator over the inputs in the golden directory and collects the GLSL it
 * produces. goldenInputs lists the names, and translate takes one of them, loads its source
 * directly or through a manifest, and compiles it as its header line says. The result is one
 * labelled text plus the vertex and fragment sources paired by pass.
 */
#include "GoldenFiles.h"

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/cg/Compiler.h"
#include "vantor/CgHelpers/ImageProcessingHeader.h"

namespace CgTest {

const std::string& goldenDir() {
  static const std::string dir = std::string(QUILTMAP_TEST_DIR) + "/golden/";
  return dir;
}

// A file that cannot be opened gives an empty string, which translate uses to detect that there is
// no .cg file.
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
      for (const std::string suffix : {".cg", ".source"}) {
        if (n.size() > suffix.size() &&
            n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
          names.push_back(n.substr(0, n.size() - suffix.size()));
      }
    }
    closedir(d);
  }
  // readdir returns entries in no particular order; sorting keeps the list the same on every
  // machine.
  std::sort(names.begin(), names.end());
  return names;
}

// Results are appended to out, so pass an empty one. listing is set only when false is returned.
bool translate(const std::string& name, Translated& out, std::string& listing) {
  Cg::CompileInput input;
  input.file = name + ".cg";
  input.source = readFile(goldenDir() + input.file);
  std::string headerLine = input.source.substr(0, input.source.find('\n'));
  if (input.source.empty()) {
    // One of the program's own: the header, then the path of the source.
    std::istringstream manifest(readFile(goldenDir() + name + ".source"));
    std::string path, prefix;
    std::getline(manifest, headerLine);
    std::getline(manifest, path);
    // The third line is optional; without it prefix stays empty and the source is compiled as it
    // stands.
    std::getline(manifest, prefix);
    input.file = std::string(QUILTMAP_SOURCE_DIR) + "/" + path;
    input.source = readFile(input.file);
    if (prefix == "after the image-processing header") {
      input.source = std::string(Vantor::CgHelpers::kImageProcessingHeader) + "\n\n" + input.source;
    }
    input.reader = [](const std::string& file, std::string& text) {
      // Opened here first because readFile cannot tell a missing file from an empty one.
      std::ifstream in(file, std::ios::binary);
      if (!in) return false;
      text = readFile(file);
      return true;
    };
  }
  // The header holds the comment slashes, a tag that is not checked, and the kind. A program also
  // names its profile and entry point; the words left over become compiler arguments. Any kind
  // other than "program" is compiled as an effect.
  std::istringstream header(headerLine);
  std::string slashes, tag, kind;
  header >> slashes >> tag >> kind;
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
    // The vertex source comes first in a pair, and an empty string marks a stage that is absent.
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
