// The preprocessor and the compiler arguments, seen through the tokens they give.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>

#include "platform/cg/Preprocessor.h"

namespace {

// The preprocessed text of `source`, tokens joined by blanks, with "@line" markers
// where the line changes ("@file:line" for lines of included files).
std::string preprocess(const std::string& source,
                       const std::map<std::string, std::string>& files = {},
                       const std::map<std::string, std::string>& defines = {}) {
  Cg::Diagnostics diagnostics;
  // Stands in for the file system. Paths are looked up exactly as the preprocessor builds them, so
  // the keys of files must have that form, such as "dir/sub/a.cg"; returning false means the file
  // cannot be opened.
  Cg::Preprocessor pp(diagnostics, [&](const std::string& path, std::string& text) {
    auto f = files.find(path);
    if (f == files.end()) return false;
    text = f->second;
    return true;
  });
  for (const auto& d : defines) pp.define(d.first, d.second);
  std::string out;
  try {
    int line = 0;
    std::string file = "dir/main.cg";
    for (const Cg::Token& t : pp.run(source, "dir/main.cg")) {
      if (t.kind == Cg::TokenKind::End) break;
      // The file is compared as well, since an included file can continue at the same line number.
      if (t.loc.line != line || t.loc.fileName() != file) {
        line = t.loc.line;
        file = t.loc.fileName();
        out += "@" + (file == "dir/main.cg" ? "" : file + ":") + std::to_string(line) + " ";
      }
      out += t.text + " ";
    }
  } catch (const Cg::CompileAbort&) {
    // Tokens gathered before the failure are dropped; only the listing is returned.
    return "ERROR " + diagnostics.listing();
  }
  return out;
}

TEST(Preprocessor, MacrosConditionalsAndContinuations) {
  const char* source =
      "#define TWICE(x) ((x) + (x))\n"
      "#define ONE 1\n"
      "#define LONG a \\\n"
      "   + b\n"
      "TWICE(ONE) LONG\n"
      "#if defined(ONE) && ONE > 0\n"
      "yes\n"
      "#elif 1\n"
      "no\n"
      "#else\n"
      "no\n"
      "#endif\n"
      "#ifndef ONE\nno\n#endif\n"
      "#define CAT(a, b) a ## b\n#define STR(a) #a\n"
      "CAT(fl, oat4) STR(x y)\n"
      "#undef ONE\nONE\n";
  EXPECT_EQ(preprocess(source), "@5 ( ( 1 ) + ( 1 ) ) a + b @7 yes @18 float4 \"x y\" @20 ONE ");
}

TEST(Preprocessor, IncludesAreRelativeToTheIncludingFile) {
  std::map<std::string, std::string> files = {{"dir/sub/a.cg", "#include \"b.cg\"\nfromA\n"},
                                              {"dir/sub/b.cg", "\nfromB\n"}};
  // "b.cg" is looked up beside dir/sub/a.cg, not beside dir/main.cg. After each include the marker
  // returns to the including file.
  EXPECT_EQ(preprocess("first\n#include \"sub/a.cg\"\nlast\n", files),
            "@1 first @dir/sub/b.cg:2 fromB @dir/sub/a.cg:2 fromA @3 last ");
}

TEST(Preprocessor, CommandLineDefinitions) {
  EXPECT_EQ(preprocess("#ifdef OPENGL\nN\n#endif\n", {}, {{"OPENGL", "1"}, {"N", "7"}}), "@2 7 ");
}

TEST(Preprocessor, ErrorsNameTheLine) {
  EXPECT_EQ(preprocess("\n#if 1\nx\n"), "ERROR dir/main.cg(2) : error: #if without #endif\n");
  EXPECT_EQ(preprocess("#define F(a) a\n\nF(1, 2)\n"),
            "ERROR dir/main.cg(3) : error: macro 'F' takes 1 arguments, 2 given\n");
  EXPECT_EQ(preprocess("\n\n#bogus\n"),
            "ERROR dir/main.cg(3) : error: unknown preprocessor directive '#bogus'\n");
  EXPECT_EQ(preprocess("#error stop here\n"), "ERROR dir/main.cg(1) : error: #error stop here\n");
}

}  // namespace
