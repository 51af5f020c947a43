/*
 * Checks the Cg wrapper classes for shaders, techniques and parameters mainly through the exact
 * text of the errors they raise. Tests that build an effect create the GL context first, then
 * initialise an image-processing shader and look up techniques or parameters in it by name. A
 * second group of checks covers the fixed header text, re-initialising a shader, and an assertion
 * that ends the process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "tests/support/GlContext.h"
#include "vantor/CgHelpers/CgImageProcessing.h"
#include "vantor/CgHelpers/ImageProcessingHeader.h"

using namespace Vantor::CgHelpers;

namespace {

// Returns the message of a thrown CgException, or "no error", so a call that wrongly succeeds
// shows up as a plain string mismatch. Exceptions of other types pass through to the test
// framework.
std::string cgFailure(const std::function<void()>& f) {
  try {
    f();
  } catch (const CgException& e) {
    return e.message();
  }
  return "no error";
}

const char* kTwoTechniques =
    "CG_IMAGE_PROCESSING_SHADER_HEADER\n"
    "float4 Tint;\n"
    "float4 ps_main(VS_OUTPUT In) : COLOR { return Tint; }\n"
    "CG_IMAGE_PROCESSING_SHADER_FOOTER\n"
    "technique t_other { pass P0 {\n"
    "  VertexProgram = compile CG_PROFILE_VP vs_image_processing();\n"
    "  FragmentProgram = compile CG_PROFILE_FP ps_main(); } }\n";

}  // namespace

TEST(CgHelpers, HeaderTextIsFixed) {
  const std::string header = kImageProcessingHeader;
  EXPECT_EQ(header.size(), 1948u);
  // Searching backwards from position 0 can match only at 0, so this is a prefix test.
  EXPECT_EQ(header.rfind("#ifndef _CG_IMAGE_PROCESSING_\n", 0), 0u);
  EXPECT_EQ(header.substr(header.size() - 8), "\n#endif\n");
  EXPECT_NE(header.find("\n  \tFragmentProgram = compile CG_PROFILE_FP ps_main(); \\\n"),
            std::string::npos);
}

// No GL context is created here: each call has to throw on its uninitialised state alone.
TEST(CgHelpers, UseBeforeInitNamesShaderAndItem) {
  CgShader shader;
  CgTechnique technique;
  CgParameter parameter;
  EXPECT_EQ(cgFailure([&] { technique.init(shader, "t_init"); }),
            "CgTechnique::init - shader '[null]' - technique 't_init' - Shader is not ready ! "
            "(call init before load parameters)");
  EXPECT_EQ(cgFailure([&] { parameter.init(shader, "BrushColor"); }),
            "CgParameter::init - shader '[null]' - parameter 'BrushColor' - Shader is not ready ! "
            "(call init before load parameters)");
  EXPECT_EQ(cgFailure([&] { CgParameter().set(1.0f); }),
            "CgParameter::authorize - parameter used without having been initialized !");
  EXPECT_EQ(cgFailure([&] { CgTechnique().activate(); }),
            "CgTechnique::authorize - technique used without having been initialized !");
  EXPECT_EQ(cgFailure([&] { shader.begin(); }),
            "CgShader::authorize - shader used without having been initialized !");
}

TEST(CgHelpers, LookupsByNameAndReinit) {
  testsupport::ensureGlContext();
  CgImageProcessing ip;
  ip.init(kTwoTechniques);
  EXPECT_EQ(ip.shader().name(), "[dynamic]");
  CgTechnique other;
  other.init(ip.shader(), "t_other");
  // Nothing has called activate() on t_other; its init alone is expected to leave it active.
  EXPECT_EQ(ip.shader().activeTechnique(), cgGetNamedTechnique(ip.shader().effect(), "t_other"));
  ip.mainTechnique().activate();
  EXPECT_EQ(ip.shader().activeTechnique(), cgGetNamedTechnique(ip.shader().effect(), "t_main"));

  CgTechnique missing;
  EXPECT_EQ(cgFailure([&] { missing.init(ip.shader(), "t_move"); }),
            "CgTechnique::init - shader '[dynamic]' - technique 't_move' does not exist !");
  CgParameter absent;
  EXPECT_EQ(cgFailure([&] { absent.init(ip.shader(), "BrushRadius"); }),
            "CgParameter::init - shader '[dynamic]' - parameter 'BrushRadius' does not exist !");

  // A second init of the same shader replaces the effect in the same context.
  const CGcontext context = cgEffectsContext();
  // Read after the first init, so the difference below counts the second one only.
  const int inits = cgInitCount();
  // The shader's own init is given the header explicitly, while ip.init above takes the body
  // alone.
  ip.shader().init((std::string(kImageProcessingHeader) + "\n\n" + kTwoTechniques).c_str(),
                   nullptr);
  EXPECT_EQ(cgEffectsContext(), context);
  EXPECT_EQ(cgInitCount(), inits + 1);
}

TEST(CgHelpers, TechniqueThatFailsValidationIsNotValid) {
  testsupport::ensureGlContext();
  // The translator takes the huge uniform array; the GL driver refuses to link it.
  const char* source =
      "CG_IMAGE_PROCESSING_SHADER_HEADER\n"
      "float4 Huge[60000];\n"
      "float4 ps_main(VS_OUTPUT In) : COLOR { return float4(1, 1, 1, 1); }\n"
      "float4 ps_loop(VS_OUTPUT In) : COLOR { return Huge[int(In.Tex.x * 100)]; }\n"
      "CG_IMAGE_PROCESSING_SHADER_FOOTER\n"
      "technique t_loop { pass P0 {\n"
      "  VertexProgram = compile CG_PROFILE_VP vs_image_processing();\n"
      "  FragmentProgram = compile CG_PROFILE_FP ps_loop(); } }\n";
  // ps_main never reads Huge, so this init passes. Only ps_loop indexes the array, with a run-time
  // value, which confines the failure to t_loop.
  CgImageProcessing ip;
  ip.init(source);
  CgTechnique loop;
  testing::internal::CaptureStderr();
  const std::string failure = cgFailure([&] { loop.init(ip.shader(), "t_loop"); });
  const std::string err = testing::internal::GetCapturedStderr();
  // The driver's listing follows the message, in the exception and on standard error.
  const std::string head =
      "CgTechnique::init - shader '[dynamic]' - technique 't_loop' is not valid !\n";
  EXPECT_EQ(failure.rfind(head, 0), 0u) << failure;
  // The search starts after the head, so the match must come from the driver's listing.
  EXPECT_NE(failure.find(" : error: ", head.size()), std::string::npos) << failure;
  EXPECT_NE(err.find(failure + "\n"), std::string::npos) << err;
}

// The threadsafe style re-runs the test in a fresh child process, so the context is created inside
// the statement. The first begin() leaves a pass active and the second must trip the assertion,
// exiting with code 255 exactly.
TEST(CgHelpersDeathTest, BeginTwiceWithoutEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testsupport::ensureGlContext();
        CgImageProcessing ip;
        ip.init(kTwoTechniques);
        ip.shader().begin();
        ip.shader().begin();
      },
      testing::ExitedWithCode(255), "ASSERT FAILED\\*\\* m_ActivePass == NULL");
}
