// Compile failures: each gives a listing line "file(line) : error: text" at the
// right line, the error code, and one call of the installed handler.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/cg/Cg.h"

namespace {

// What countingHandler last saw, kept in globals because the handler is a plain function. SetUp
// resets the count and the error but not g_LastContext, which therefore means something only once
// g_Calls shows a call was made.
int g_Calls = 0;
CGerror g_LastError = CG_NO_ERROR;
CGcontext g_LastContext = nullptr;

// Returns normally, so the failing call carries on, returns null and leaves its error for
// cgGetError. Compare throwingHandler, which cuts the call short.
void countingHandler(CGcontext context, CGerror error, void*) {
  ++g_Calls;
  g_LastError = error;
  g_LastContext = context;
}

struct ErrorCase {
  const char* name;
  // True: source is the rest of a pass, compiled as an effect behind kPassPrefix. False: source is
  // a whole program, compiled for fp40 with entry point main.
  bool effect;
  const char* source;
  int line;
  // The complete message after "error: ". The test appends a newline when searching, so a text cut
  // short would not match.
  const char* text;
};

// Ends inside an open pass, so each effect case closes the pass and the technique itself. Adding
// or removing a line here shifts the expected line of every effect case.
const char* const kPassPrefix =
    "float4 ps() : COLOR { return 1; }\n"  // 1
    "technique T\n"                        // 2
    "{\n"                                  // 3
    "  pass P\n"                           // 4
    "  {\n";                               // 5

const ErrorCase kCases[] = {
    {"SyntaxError", false, "float4 main() : COLOR\n{\n  float4 c = 1\n  return c;\n}\n", 4,
     "syntax error: ';' expected, found 'return'"},
    {"UnknownIntrinsic", false,
     "float4 main(float2 uv : TEXCOORD0) : COLOR\n{\n\n  return noise(uv).xxxx;\n}\n", 4,
     "'noise' is neither a declared function nor a supported intrinsic"},
    {"UnknownProfile", true, "    FragmentProgram = compile fp99 ps();\n  }\n}\n", 6,
     "unknown profile 'fp99'"},
    {"UnknownState", true,
     "    FragmentProgram = compile fp40 ps();\n    StencilMagic = true;\n  }\n}\n", 7,
     "unknown state 'StencilMagic'"},
    {"MissingEntryPoint", true, "    VertexProgram = compile vp40 vs_main();\n  }\n}\n", 6,
     "entry point 'vs_main' is not defined"},
    {"UnknownSamplerState", false,
     "sampler2D s = sampler_state {\n  MinFilter = Nearest;\n  Anisotropy = 4;\n};\n"
     "float4 main() : COLOR { return tex2D(s, float2(0, 0)); }\n",
     3, "unknown sampler state 'Anisotropy'"},
    {"MissingSemantic", false, "float4 main(float2 uv) : COLOR\n{\n  return uv.xyxy;\n}\n", 1,
     "parameter 'uv' of entry point 'main' has no semantic"},
    {"MixedSwizzleSets", false, "float4 main() : COLOR\n{\n  float4 c = 1;\n  return c.xgba;\n}\n",
     4, "swizzle '.xgba' mixes the xyzw and rgba component names"},
    {"Recursion", false,
     "float down(float x)\n{\n  return x > 0 ? down(x - 1) : 0;\n}\n"
     "float4 main() : COLOR { return down(2); }\n",
     3, "recursive call of 'down' (GLSL has no recursion)"},
    {"IntOpFloatIntoATargetWithSideEffects", false,
     "float4 main() : COLOR\n{\n  int a[2] = {3, 4};\n  int k = 0;\n  a[k++] *= 0.5;\n"
     "  return a[0];\n}\n",
     5, "operator '*=' of a float into an int needs a target without side effects"},
    {"MoreSamplersThanTheStageHasUnits", false,
     "sampler2D s0, s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12, s13, s14, s15;\n"
     "sampler2D s16;\n"
     "float4 main(float2 t : TEXCOORD0) : COLOR\n{\n"
     "  return tex2D(s0, t) + tex2D(s1, t) + tex2D(s2, t) + tex2D(s3, t) + tex2D(s4, t)\n"
     "    + tex2D(s5, t) + tex2D(s6, t) + tex2D(s7, t) + tex2D(s8, t) + tex2D(s9, t)\n"
     "    + tex2D(s10, t) + tex2D(s11, t) + tex2D(s12, t) + tex2D(s13, t) + tex2D(s14, t)\n"
     "    + tex2D(s15, t) + tex2D(s16, t);\n}\n",
     2, "sampler 's16' is one more than the 16 texture units of a fragment program"},
    {"ErrorInsideAnInclude", false,
     "#include \"no/such/file.cg\"\nfloat4 main() : COLOR { return 0; }\n", 1,
     "cannot open include file 'no/such/file.cg'"},
};

class CompileError : public ::testing::TestWithParam<ErrorCase> {
 protected:
  // The handler goes in before the context is created, so an error raised by the creation itself
  // would also be counted and break the expected single call.
  void SetUp() override {
    g_Calls = 0;
    g_LastError = CG_NO_ERROR;
    cgSetErrorHandler(countingHandler, nullptr);
    m_Context = cgCreateContext();
  }
  // The handler is global, not tied to the context, so it is taken out here; otherwise it would
  // stay active in the tests that run later in the same process.
  void TearDown() override {
    cgSetErrorHandler(nullptr, nullptr);
    cgDestroyContext(m_Context);
  }
  CGcontext m_Context = nullptr;
};

TEST_P(CompileError, ListsTheLineCallsTheHandlerAndSetsTheCode) {
  const ErrorCase& c = GetParam();
  bool created;
  if (c.effect) {
    // A named string, because the pointer from c_str() has to stay valid during the call below.
    std::string source = std::string(kPassPrefix) + c.source;
    created = cgCreateEffect(m_Context, source.c_str(), nullptr) != nullptr;
  } else {
    created = cgCreateProgram(m_Context, CG_SOURCE, c.source, CG_PROFILE_FP40, "main", nullptr) !=
              nullptr;
  }
  EXPECT_FALSE(created);
  EXPECT_EQ(g_Calls, 1);
  EXPECT_EQ(g_LastError, CG_COMPILER_ERROR);
  EXPECT_EQ(g_LastContext, m_Context);
  // Reading the error also clears it: the first call returns the code, and the second must find
  // nothing left.
  EXPECT_EQ(cgGetError(), CG_COMPILER_ERROR);
  EXPECT_EQ(cgGetError(), CG_NO_ERROR);
  const char* listing = cgGetLastListing(m_Context);
  // Fatal, unlike the checks above, because building a std::string from a null pointer below would
  // be undefined behaviour.
  ASSERT_NE(listing, nullptr);
  // UnknownProfile, for example, looks for "memory(6) : error: unknown profile 'fp99'" and a
  // newline. Source passed as a string is listed under the name "memory". Searching rather than
  // comparing allows other listing lines around it.
  std::string expected = "memory(" + std::to_string(c.line) + ") : error: " + c.text + "\n";
  EXPECT_NE(std::string(listing).find(expected), std::string::npos) << "listing:\n" << listing;
}

// The case name becomes part of the test name, so names must be unique and made of characters
// googletest accepts, which excludes blanks.
INSTANTIATE_TEST_SUITE_P(Cases, CompileError, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) {
                           return std::string(info.param.name);
                         });

void throwingHandler(CGcontext, CGerror error, void*) {
  throw std::runtime_error(cgGetErrorString(error));
}

// An exception from the handler must pass through the cg call to its caller and leave the context
// usable: the same context then compiles a good effect.
TEST(ErrorHandler, AnExceptionLeavesTheFailingCall) {
  cgSetErrorHandler(throwingHandler, nullptr);
  CGcontext context = cgCreateContext();
  EXPECT_THROW(
      cgCreateEffect(context, "technique T { pass { FragmentProgram = compile fp40 nothing(); } }",
                     nullptr),
      std::runtime_error);
  // The throw ends the call early, so the listing has to be in place by the time the exception
  // leaves it.
  EXPECT_NE(cgGetLastListing(context), nullptr);
  // A good effect afterwards clears the listing.
  CGeffect ok = cgCreateEffect(context,
                               "float4 ps() : COLOR { return 1; } technique T { pass { "
                               "FragmentProgram = compile fp40 ps(); } }",
                               nullptr);
  EXPECT_NE(ok, nullptr);
  EXPECT_EQ(cgGetLastListing(context), nullptr);
  // Errors outside compilation reach the handler too, here a null parameter handle.
  EXPECT_THROW(cgSetParameter1f(nullptr, 1), std::runtime_error);
  // Removed before the context is destroyed, so no error from here on, in this test or a later
  // one, can throw.
  cgSetErrorHandler(nullptr, nullptr);
  cgDestroyContext(context);
}

// No handler is installed here, so each error is picked up with cgGetError, which also clears it
// for the next step.
TEST(ErrorHandler, StaleAndForeignHandlesAreErrorsNotCrashes) {
  CGcontext context = cgCreateContext();
  // The null entry name selects main, the function this source defines.
  CGprogram program =
      cgCreateProgram(context, CG_SOURCE, "float4 k; float4 main() : COLOR { return k; }",
                      CG_PROFILE_ARBFP1, nullptr, nullptr);
  ASSERT_NE(program, nullptr);
  CGparameter k = cgGetNamedParameter(program, "k");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(cgGetNamedParameter(program, "missing"), nullptr);
  // Destroying the program also ends its parameters. k keeps its old pointer value, and using it
  // must give an error instead of touching the dead parameter.
  cgDestroyProgram(program);
  cgSetParameter1f(k, 1);
  EXPECT_EQ(cgGetError(), CG_INVALID_PARAM_HANDLE_ERROR);
  // The address of a real variable that was never handed out as a handle, so a null check alone
  // would not catch it.
  int notAHandle = 0;
  cgDestroyProgram(reinterpret_cast<CGprogram>(&notAHandle));
  EXPECT_EQ(cgGetError(), CG_INVALID_PROGRAM_HANDLE_ERROR);
  // The source is valid, which leaves the profile number as the only cause. The result is the
  // unknown profile error, not a compiler error.
  EXPECT_EQ(cgCreateProgram(context, CG_SOURCE, "float4 main() : COLOR { return 0; }",
                            static_cast<CGprofile>(1234), nullptr, nullptr),
            nullptr);
  EXPECT_EQ(cgGetError(), CG_UNKNOWN_PROFILE_ERROR);
  cgDestroyContext(context);
  // The second call is deliberate: the first one made the handle stale.
  cgDestroyContext(context);
  EXPECT_EQ(cgGetError(), CG_INVALID_CONTEXT_HANDLE_ERROR);
}

TEST(ErrorHandler, UnknownCompilerArgumentIsNamed) {
  CGcontext context = cgCreateContext();
  // The list ends at the nullptr. The source is valid, so only an argument can make the call fail,
  // and the listing has to name the right one.
  const char* args[] = {"-DOPENGL", "-unroll", "all", "-O3", "--frobnicate", nullptr};
  EXPECT_EQ(cgCreateProgram(context, CG_SOURCE, "float4 main() : COLOR { return 0; }",
                            CG_PROFILE_FP40, "main", args),
            nullptr);
  EXPECT_EQ(cgGetError(), CG_COMPILER_ERROR);
  EXPECT_NE(std::string(cgGetLastListing(context)).find("unknown compiler argument '--frobnicate'"),
            std::string::npos);
  cgDestroyContext(context);
}

// Every prefix of a valid effect either compiles or fails with a listing; none crashes.
TEST(ErrorHandler, EveryTruncatedSourceFailsCleanly) {
  // Packs a macro, sampler state, a struct, both shader stages, a conditional expression and a
  // state list into one source, so that the cuts fall inside many different constructs.
  const std::string source =
      "#define SCALE(x) ((x) * 2)\nsampler2D s = sampler_state { MinFilter = Linear; };\n"
      "struct V { float4 p : POSITION; float2 t : TEXCOORD0; };\nV vs(V v) { V o = v; o.t = "
      "SCALE(v.t); return o; }\n"
      "float4 ps(float2 t : TEXCOORD0) : COLOR { float4 c = tex2D(s, t); return c.x > 0.5 ? c : "
      "c.wzyx; }\n"
      "technique T { pass P { VertexProgram = compile vp40 vs(); FragmentProgram = compile fp40 "
      "ps(); "
      "BlendFunc = {One, Zero}; } }\n";
  CGcontext context = cgCreateContext();
  // Starts with the empty source and ends with the one lacking only its final newline. The whole
  // source is compiled after the loop. Which prefixes compile is left open; only the error state
  // has to agree with the result.
  for (size_t n = 0; n < source.size(); ++n) {
    CGeffect e = cgCreateEffect(context, source.substr(0, n).c_str(), nullptr);
    // Read before cgDestroyEffect so that it reflects the creation alone, and read every round so
    // that no error carries over to the next prefix.
    CGerror error = cgGetError();
    if (e) {
      EXPECT_EQ(error, CG_NO_ERROR);
      cgDestroyEffect(e);
    } else {
      EXPECT_EQ(error, CG_COMPILER_ERROR) << n;
      EXPECT_NE(cgGetLastListing(context), nullptr) << n;
    }
  }
  EXPECT_NE(cgCreateEffect(context, source.c_str(), nullptr), nullptr) << cgGetLastListing(context);
  cgDestroyContext(context);
}

}  // namespace
