// Runtime behaviour on the GPU: parameter values that outlive bindings, linked
// vertex/fragment pairs against the fixed-function pipeline, matrix tracking,
// effects with render states and managed textures.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <vector>

#include "GlTestContext.h"
#include "platform/cg/CgGL.h"

namespace {

// Each test gets a fresh Cg context, while GL state is not part of it and has to be put back
// separately.
class Runtime : public ::testing::Test {
 protected:
  void SetUp() override {
    CgTest::ensureGLContext();
    m_Context = cgCreateContext();
  }
  void TearDown() override {
    cgDestroyContext(m_Context);
    // The modelview matrix belongs to GL and would outlive the Cg context, so tests that change it
    // need no cleanup of their own.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  // Returns null if the program does not compile. The check is an EXPECT because gtest's ASSERT
  // macros work only in functions returning void, so callers must be ready for null.
  CGprogram load(const char* source, CGprofile profile) {
    CGprogram p = cgCreateProgram(m_Context, CG_SOURCE, source, profile, "main", nullptr);
    EXPECT_NE(p, nullptr) << cgGetLastListing(m_Context);
    if (p) cgGLLoadProgram(p);
    return p;
  }
  // Draws one quad and returns its corner texel. Without a vertex program the fixed-function
  // pipeline places the quad.
  std::vector<float> drawWith(CGprogram fragment, CGprogram vertex = nullptr) {
    CgTest::FloatTarget target(2, 2);
    if (vertex) {
      cgGLBindProgram(vertex);
      cgGLEnableProfile(CG_PROFILE_VP40);
    }
    cgGLBindProgram(fragment);
    cgGLEnableProfile(CG_PROFILE_FP40);
    target.drawQuad();
    cgGLDisableProfile(CG_PROFILE_FP40);
    // Done even if no vertex program was given, so later draws start with both profiles off.
    cgGLDisableProfile(CG_PROFILE_VP40);
    return target.texel(0, 0);
  }
  CGcontext m_Context = nullptr;
};

TEST_F(Runtime, ParameterValueOutlivesRebinding) {
  // One parameter belongs to the entry function and the other is a global; both are found under
  // the plain name "c".
  CGprogram a = load("float4 main(uniform float4 c) : COLOR { return c; }", CG_PROFILE_FP40);
  CGprogram b = load("float4 c; float4 main() : COLOR { return c * 2; }", CG_PROFILE_FP40);
  CGparameter ca = cgGetNamedParameter(a, "c"), cb = cgGetNamedParameter(b, "c");
  ASSERT_TRUE(ca && cb);
  // Set before any program is bound.
  cgGLSetParameter4f(ca, 1, 2, 3, 4);
  // Program b doubles its value, so 0.5 shows up as 1 and cannot be mistaken for the values of a.
  cgGLSetParameter4f(cb, 0.5f, 0.5f, 0.5f, 0.5f);
  EXPECT_EQ(drawWith(a), (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(drawWith(b), (std::vector<float>{1, 1, 1, 1}));
  // Program b has been bound and drawn in between; a must still have its own values without being
  // set again.
  EXPECT_EQ(drawWith(a), (std::vector<float>{1, 2, 3, 4}));
  // A value set while the program is current reaches it at once.
  CgTest::FloatTarget target(2, 2);
  cgGLBindProgram(a);
  cgGLEnableProfile(CG_PROFILE_FP40);
  // Sets three components only, so the fourth keeps the 4 from the earlier call and the texel
  // reads (5, 6, 7, 4).
  cgGLSetParameter3f(ca, 5, 6, 7);
  target.drawQuad();
  cgGLDisableProfile(CG_PROFILE_FP40);
  EXPECT_EQ(target.texel(1, 1), (std::vector<float>{5, 6, 7, 4}));
  EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

// Draws the same quad through the fixed-function pipeline and through a vertex program using the
// tracked matrix, then compares the images pixel by pixel.
TEST_F(Runtime, TrackedMatrixVertexProgramMatchesFixedFunction) {
  const char* vertex =
      "void main(float4 pos : POSITION, float2 uv : TEXCOORD0, uniform float4x4 ModelViewProj,\n"
      "          out float4 oPos : POSITION, out float2 oUv : TEXCOORD0)\n"
      "{\n  oPos = mul(ModelViewProj, pos);\n  oUv = uv;\n}\n";
  // Writes the texture coordinates as colour, so a wrong interpolation shows as well as a wrong
  // outline. Alpha 1 marks the covered pixels for the count below.
  const char* fragment =
      "float4 main(float2 uv : TEXCOORD0) : COLOR { return float4(uv, 0.25, 1); }";
  CGprogram vp = load(vertex, CG_PROFILE_VP40);
  CGprogram fp = load(fragment, CG_PROFILE_FP40);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // GL multiplies each call on the right, so a vertex is scaled first, then rotated, then moved.
  // Unequal factors and a rotation make a transposed matrix visible.
  glTranslatef(0.25f, -0.125f, 0);
  glRotatef(30, 0, 0, 1);
  glScalef(0.5f, 0.75f, 1);
  // Copies the current matrix product into the parameter, so it has to come after the
  // transformations above.
  cgGLSetStateMatrixParameter(cgGetNamedParameter(vp, "ModelViewProj"),
                              CG_GL_MODELVIEW_PROJECTION_MATRIX, CG_GL_MATRIX_IDENTITY);
  CgTest::FloatTarget fixedTarget(16, 16);
  cgGLBindProgram(fp);
  cgGLEnableProfile(CG_PROFILE_FP40);
  fixedTarget.drawQuad();
  std::vector<float> fixedFunction = fixedTarget.read();
  CgTest::FloatTarget programTarget(16, 16);
  // The fragment program is still enabled from the first draw, so the two images differ only in
  // how the vertices are transformed.
  cgGLBindProgram(vp);
  cgGLEnableProfile(CG_PROFILE_VP40);
  programTarget.drawQuad();
  std::vector<float> programmed = programTarget.read();
  cgGLDisableProfile(CG_PROFILE_VP40);
  cgGLDisableProfile(CG_PROFILE_FP40);
  ASSERT_EQ(cgGetError(), CG_NO_ERROR) << cgGetLastListing(m_Context);
  ASSERT_EQ(programmed.size(), fixedFunction.size());
  int covered = 0;
  for (size_t i = 0; i < programmed.size(); ++i) {
    EXPECT_NEAR(programmed[i], fixedFunction[i], 1e-4f) << "value " << i;
    // Every fourth value is an alpha; the condition adds 1 for each pixel the quad covers.
    covered += i % 4 == 3 && programmed[i] == 1.0f;
  }
  // Two empty images would also be equal, so some pixels must be covered; and not all may be, or
  // the outline would go untested.
  EXPECT_GT(covered, 20);
  EXPECT_LT(covered, 16 * 16);
}

TEST_F(Runtime, InverseTransposeOfTheModelview) {
  CGprogram fp = load("float4x4 M; float4 main() : COLOR { return mul(M, float4(1, 2, 3, 1)); }",
                      CG_PROFILE_FP40);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(1, 2, 3);
  glScalef(2, 4, 8);
  cgGLSetStateMatrixParameter(cgGetNamedParameter(fp, "M"), CG_GL_MODELVIEW_MATRIX,
                              CG_GL_MATRIX_INVERSE_TRANSPOSE);
  // The matrix is replaced before the draw, so the expected values hold only if the parameter took
  // them when it was set.
  glLoadIdentity();
  // (S^-1 T^-1)^T for S = diag(2, 4, 8), T = translate(1, 2, 3), applied to (1, 2, 3, 1).
  const float inv[4][4] = {
      {0.5f, 0, 0, -0.5f}, {0, 0.25f, 0, -0.5f}, {0, 0, 0.125f, -0.375f}, {0, 0, 0, 1}};
  const float v[4] = {1, 2, 3, 1};
  std::vector<float> expected(4, 0.0f);
  // The swapped indices inv[c][r] do the transposing. The result is (0.5, 0.5, 0.375, -1.625), the
  // last being -0.5 - 1 - 1.125 + 1.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) expected[static_cast<size_t>(r)] += inv[c][r] * v[c];
  std::vector<float> got = drawWith(fp);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(got[static_cast<size_t>(i)], expected[static_cast<size_t>(i)], 1e-5f);
}

TEST_F(Runtime, EffectPassSetsAndResetsStatesAndBindsManagedTextures) {
  // The pass fixes the uniform scale to 3 through ps(3), while Tint and the textures are set from
  // outside. The vertex function hands the position on unchanged, so no matrix is involved.
  const char* source =
      "float4 Tint;\n"
      "sampler2D A = sampler_state { MinFilter = Nearest; MagFilter = Nearest; };\n"
      "sampler2D B = sampler_state { MinFilter = Nearest; MagFilter = Nearest; };\n"
      "struct V { float4 pos : POSITION; float2 uv : TEXCOORD0; };\n"
      "V vs(V v) { return v; }\n"
      "float4 ps(float2 uv : TEXCOORD0, uniform float scale) : COLOR\n"
      "{\n  return (tex2D(A, uv) + 2 * tex2D(B, uv)) * scale + Tint;\n}\n"
      "technique T\n{\n  pass P\n  {\n    VertexProgram = compile vp40 vs();\n"
      "    FragmentProgram = compile fp40 ps(3);\n    DepthTestEnable = false;\n    CullFaceEnable "
      "= false;\n"
      "    BlendEnable = true;\n    BlendFunc = {SrcAlpha, OneMinusSrcAlpha};\n  }\n}\n";
  cgGLSetManageTextureParameters(m_Context, CG_TRUE);
  CGeffect effect = cgCreateEffect(m_Context, source, nullptr);
  ASSERT_NE(effect, nullptr) << cgGetLastListing(m_Context);
  CGtechnique technique = cgGetNamedTechnique(effect, "T");
  ASSERT_NE(technique, nullptr);
  ASSERT_EQ(cgValidateTechnique(technique), CG_TRUE) << cgGetLastListing(m_Context);
  EXPECT_EQ(cgGetNamedTechnique(effect, "missing"), nullptr);

  // One-texel textures of distinct colours.
  GLuint textures[2];
  glGenTextures(2, textures);
  // Binary fractions keep the arithmetic exact, and the textures fill different channels, so
  // exchanging A and B would change the result.
  const float colours[2][4] = {{0.125f, 0.25f, 0, 0}, {0, 0, 0.5f, 0.0625f}};
  for (int i = 0; i < 2; ++i) {
    glBindTexture(GL_TEXTURE_2D, textures[i]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, colours[i]);
  }
  CGparameter a = cgGetNamedEffectParameter(effect, "A"),
              b = cgGetNamedEffectParameter(effect, "B");
  cgGLSetTextureParameter(a, textures[0]);
  cgSetSamplerState(a);
  cgGLSetTextureParameter(b, textures[1]);
  cgSetSamplerState(b);
  cgSetParameter4f(cgGetNamedEffectParameter(effect, "Tint"), 0, 0, 0, 1);
  // One program reads both samplers, so they need separate texture units.
  EXPECT_NE(cgGLGetTextureEnum(a), cgGLGetTextureEnum(b));

  // The opposite of what the pass asks for, so each check below sees a real change.
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glBlendFunc(GL_ONE, GL_ZERO);
  CgTest::FloatTarget target(2, 2);
  CGpass pass = cgGetFirstPass(technique);
  cgSetPassState(pass);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  GLint src = 0, dst = 0;
  glGetIntegerv(GL_BLEND_SRC, &src);
  glGetIntegerv(GL_BLEND_DST, &dst);
  EXPECT_EQ(src, GL_SRC_ALPHA);
  EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
  // Blending would scale the colour by its alpha and spoil the expected values. It is switched on
  // again before the reset, so that the reset has something to undo.
  glDisable(GL_BLEND);
  target.drawQuad();
  glEnable(GL_BLEND);
  cgResetPassState(pass);
  // GL's defaults for both are off, so finding them on shows that the reset restores the earlier
  // values rather than the defaults.
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  glGetIntegerv(GL_BLEND_SRC, &src);
  EXPECT_EQ(src, GL_ONE);
  // Starts at -1, which no query returns for a current program, so the check for 0 cannot pass by
  // accident.
  GLint program = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ(program, 0);
  // These two were enabled by the test, not by the pass, so the test itself turns them off.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);

  // A + 2 * B, times 3, plus Tint: red is 0.125 * 3 = 0.375, blue 2 * 0.5 * 3 = 3 and alpha 2 *
  // 0.0625 * 3 + 1 = 1.375.
  std::vector<float> expected(4);
  for (int i = 0; i < 4; ++i)
    expected[static_cast<size_t>(i)] =
        (colours[0][i] + 2 * colours[1][i]) * 3 + (i == 3 ? 1.0f : 0.0f);
  EXPECT_EQ(target.texel(1, 0), expected);
  EXPECT_EQ(cgGetError(), CG_NO_ERROR);
  glDeleteTextures(2, textures);
}

// The main fragment program uses nine samplers (units 0 to 8); a vertex program's
// sampler once took unit 8 as well, and one of the two read the other's texture.
TEST_F(Runtime, VertexAndFragmentSamplersOfAPairUseDistinctUnits) {
  // Uses tex2Dlod with an explicit level because a vertex stage has no derivatives to choose one
  // from. The value travels to the fragment program in TEXCOORD1.
  const char* vertexSource =
      "sampler2D V;\n"
      "void main(float4 p : POSITION, out float4 o : POSITION, out float4 c : TEXCOORD1)\n"
      "{\n  o = p;\n  c = tex2Dlod(V, float4(0.5, 0.5, 0, 0));\n}\n";
  std::string fragmentSource =
      "sampler2D F0, F1, F2, F3, F4, F5, F6, F7, F8;\n"
      "float4 main(float4 c : TEXCOORD1) : COLOR\n{\n  return c";
  for (int i = 0; i < 9; ++i)
    fragmentSource += " + tex2D(F" + std::to_string(i) + ", float2(0.5, 0.5))";
  fragmentSource += ";\n}\n";
  cgGLSetManageTextureParameters(m_Context, CG_TRUE);
  CGprogram vertex = load(vertexSource, CG_PROFILE_VP40);
  CGprogram fragment = load(fragmentSource.c_str(), CG_PROFILE_FP40);
  ASSERT_TRUE(vertex && fragment);

  // One-texel textures: the vertex texture 16, fragment sampler i the value 2^i / 1024.
  GLuint textures[10];
  glGenTextures(10, textures);
  std::vector<CGparameter> samplers;
  for (int i = 0; i < 10; ++i) {
    // Each fragment texture contributes its own binary digit, so a sampler that reads another's
    // texture changes the sum.
    float v = i == 9 ? 16.0f : static_cast<float>(1 << i) / 1024.0f;
    const float texel[4] = {v, v, v, v};
    glBindTexture(GL_TEXTURE_2D, textures[i]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, texel);
    CGparameter p = i == 9 ? cgGetNamedParameter(vertex, "V")
                           : cgGetNamedParameter(fragment, ("F" + std::to_string(i)).c_str());
    ASSERT_NE(p, nullptr) << i;
    cgGLSetTextureParameter(p, textures[i]);
    samplers.push_back(p);
  }
  // Leaves binding to the runtime, so the last texture is not found by chance.
  glBindTexture(GL_TEXTURE_2D, 0);
  // Compares each pair once, across both programs, since the two stages share GL's texture units.
  for (size_t a = 0; a < samplers.size(); ++a)
    for (size_t b = a + 1; b < samplers.size(); ++b)
      EXPECT_NE(cgGLGetTextureEnum(samplers[a]), cgGLGetTextureEnum(samplers[b])) << a << " " << b;

  // The nine fractions add up to (2^9 - 1) / 1024, and the total fits a float exactly, so equality
  // needs no tolerance.
  float expected = 16.0f + 511.0f / 1024.0f;
  EXPECT_EQ(drawWith(fragment, vertex),
            (std::vector<float>{expected, expected, expected, expected}));
  EXPECT_EQ(cgGetError(), CG_NO_ERROR) << cgGetLastListing(m_Context);
  glDeleteTextures(10, textures);
}

TEST_F(Runtime, DriverErrorsAreListedAtTheCgLine) {
  // A uniform array beyond the driver's limits passes the translator; GL refuses it.
  const char* source =
      "float4 Huge[60000];\n"
      "float4 main(float2 uv : TEXCOORD0) : COLOR { return Huge[int(uv.x * 100)]; }\n";
  CGprogram p = cgCreateProgram(m_Context, CG_SOURCE, source, CG_PROFILE_FP40, "main", nullptr);
  ASSERT_NE(p, nullptr);
  cgGLLoadProgram(p);
  // The refusal may come at either of two steps. The first error is kept here, and binding is
  // tried only if loading reported none.
  CGerror loadError = cgGetError();
  if (loadError == CG_NO_ERROR) {
    // Mesa reports the uniform limit when linking: the bind fails instead.
    cgGLBindProgram(p);
    cgGLEnableProfile(CG_PROFILE_FP40);
    loadError = cgGetError();
    cgGLDisableProfile(CG_PROFILE_FP40);
  }
  EXPECT_NE(loadError, CG_NO_ERROR);
  // Checked first because a std::string must not be built from null.
  ASSERT_NE(cgGetLastListing(m_Context), nullptr);
  // Source given as text has no file name, and the listing calls it "memory"; finding this shows
  // that the driver's message was tied to a place in the Cg source.
  EXPECT_NE(std::string(cgGetLastListing(m_Context)).find("memory("), std::string::npos)
      << cgGetLastListing(m_Context);
}

}  // namespace
