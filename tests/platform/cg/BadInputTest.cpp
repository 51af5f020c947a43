// Hostile or broken input stops the translator with one listing line at the right Cg
// line: inputs that end inside a construct, nesting deep enough to exhaust the stack,
// and macros that expand without bound. Run under the sanitizers with a timeout, a
// hang or a stack overflow fails the test.
#include <gtest/gtest.h>

#include <string>

#include "platform/cg/Compiler.h"

namespace {

std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

const std::string kMain = "float4 main() : COLOR { return 0; }\n";

struct BadInput {
  const char* name;
  bool effect;
  std::string source;
  int line;
  std::string message;  // expected in the listing line "memory(line) : error: ..."
};

std::string macroChain(int n) {
  std::string s = "#define M0 1\n";
  for (int i = 1; i < n; ++i)
    s += "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + "\n";
  return s + "float4 main() : COLOR { return M" + std::to_string(n - 1) + "; }\n";
}

// 19 macros, each twice the one before, the last used ten times between directive lines
// (which once reset the expansion limit): 476 bytes that took 667 MB and 7 s.
std::string doublingMacros() {
  std::string s = "#define D0 x x\n";
  for (int i = 1; i < 19; ++i)
    s += "#define D" + std::to_string(i) + " D" + std::to_string(i - 1) + " D" +
         std::to_string(i - 1) + "\n";
  return s + repeat("D18\n#undef U\n", 10);
}

const std::string kExpressionTooDeep = "expressions, statements or initialisers nested more than";

const BadInput kCases[] = {
    {"EndInsideARegisterSuffix", false, kMain + "float4 c : register(", 2,
     "syntax error: ')' expected, found end of file"},
    {"EndInsideAPassStateIndex", true,
     kMain + "technique T { pass P { FragmentProgram = compile fp40 main(); DepthTestEnable[", 2,
     "syntax error: ']' expected, found end of file"},
    {"NestedParentheses", false,
     "float4 main() : COLOR\n{\n  return " + repeat("(", 30000) + "1" + repeat(")", 30000) +
         ";\n}\n",
     3, kExpressionTooDeep},
    {"NestedUnaryOperators", false,
     "float4 main() : COLOR\n{\n  return " + repeat("- ", 30000) + "1;\n}\n", 3,
     kExpressionTooDeep},
    {"LongOperatorChain", false,
     "float4 main() : COLOR\n{\n  return 1" + repeat(" + 1", 30000) + ";\n}\n", 3,
     kExpressionTooDeep},
    {"NestedBlocks", false,
     "float4 main() : COLOR\n{\n" + repeat("{", 30000) + repeat("}", 30000) + "\n}\n", 3,
     kExpressionTooDeep},
    {"NestedIfCondition", false,
     "\n#if " + repeat("(", 30000) + "1" + repeat(")", 30000) + "\n#endif\n" + kMain, 2,
     "#if expression nested more than 256 levels deep"},
    {"NestedIfBlocks", false, repeat("#if 1\n", 30000) + repeat("#endif\n", 30000) + kMain, 257,
     "#if blocks nested more than 256 levels deep"},
    {"MacroChain", false, macroChain(20000), 20001,
     "macro 'M19999' expands macros nested more than 256 levels deep"},
    {"DoublingMacros", false, doublingMacros(), 20,
     "macro 'D18' makes the preprocessed text longer than 65536 tokens"},
};

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, StopsWithAListingLine) {
  const BadInput& c = GetParam();
  Cg::CompileInput input;
  input.source = c.source;
  Cg::Diagnostics diagnostics;
  bool compiled;
  if (c.effect) {
    Cg::EffectCode code;
    compiled = Cg::compileEffect(input, code, diagnostics);
  } else {
    Cg::ProgramCode code;
    compiled = Cg::compileProgram(input, *Cg::profileByName("fp40"), "main", code, diagnostics);
  }
  EXPECT_FALSE(compiled);
  std::string expected = "memory(" + std::to_string(c.line) + ") : error: " + c.message;
  EXPECT_NE(diagnostics.listing().find(expected), std::string::npos)
      << "expected: " << expected << "\nlisting: " << diagnostics.listing().substr(0, 400);
}

// Just below the limits the whole translator (checker and emitter recurse too) copes.
TEST(BadInput, NestingBelowTheLimitsCompiles) {
  std::string source = "#define M0 1\n";
  for (int i = 1; i < 200; ++i)
    source += "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + "\n";
  source += repeat("#if " + repeat("(", 100) + "1" + repeat(")", 100) + "\n", 200) +
            "float4 main() : COLOR\n{\n  float x = " + repeat("(-", 100) + "M199" +
            repeat(")", 100) + repeat(" + 1", 100) + ";\n  return x;\n}\n" +
            repeat("#endif\n", 200);
  Cg::CompileInput input;
  input.source = source;
  Cg::Diagnostics diagnostics;
  Cg::ProgramCode code;
  EXPECT_TRUE(Cg::compileProgram(input, *Cg::profileByName("fp40"), "main", code, diagnostics))
      << diagnostics.listing();
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInputTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BadInput>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
