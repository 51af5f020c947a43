// Each conversion and intrinsic family runs as a small fragment program through
// the runtime into a float target; the read-back is compared with the value the
// CPU computes for the same Cg expression.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <cmath>
#include <string>

#include "GlTestContext.h"
#include "platform/cg/CgGL.h"

namespace {

using Float4 = std::array<float, 4>;

// Cg's row-major product M v with M given by rows.
template <int R, int C>
std::array<float, R> mulMatrixVector(const float (&m)[R][C], const float (&v)[C]) {
  // The braces zero the sums, which the loops then add to.
  std::array<float, R> out{};
  for (int r = 0; r < R; ++r)
    for (int c = 0; c < C; ++c) out[r] += m[r][c] * v[c];
  return out;
}

// Not symmetric, so the two orders of mul give different results: the first component of mul(M, v)
// is 1 - 2 + 6 + 2 = 7, that of mul(v, M) is 1 - 5 + 18 + 6.5 = 20.5.
const float kM[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 17}};
// Multiplying this by v from the left equals v times kM. It is written out by hand, so a change to
// kM must be made here too.
const float kMTransposed[4][4] = {{1, 5, 9, 13}, {2, 6, 10, 14}, {3, 7, 11, 15}, {4, 8, 12, 17}};
const float kV[4] = {1, -1, 2, 0.5f};
// Cg fills the matrix row by row, so the numbers stand in the same order as in kM and must stay
// equal to them.
const char* const kMSource = "float4x4 M = float4x4(1,2,3,4, 5,6,7,8, 9,10,11,12, 13,14,15,17);";

Float4 toFloat4(const std::array<float, 4>& a) { return a; }

// Row 1 of A (2x3) times B (3x4).
Float4 productRow() {
  // The same numbers as A and B in the MulMatrixMatrixNonSquare case. Row 1 of A is (-1, 0.5, 2),
  // so the first component is -1 * 1 + 0.5 * 0 + 2 * 4 = 7 and the whole row is (7, 4.5, -0.5,
  // 0.5).
  const float a[2][3] = {{1, 2, 3}, {-1, 0.5f, 2}};
  const float b[3][4] = {{1, 0, 2, 1}, {0, 1, 3, -1}, {4, 2, 0, 1}};
  Float4 row{};
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < 3; ++k) row[c] += a[1][k] * b[k][c];
  return row;
}

// refract(i, n, eta) of GLSL and Cg, for unit vectors i and n.
Float4 refract3(const float (&i)[3], const float (&n)[3], float eta) {
  // Negative when i runs against the normal, as it does for the vectors below: d = -0.8.
  float d = i[0] * n[0] + i[1] * n[1] + i[2] * n[2];
  float k = 1 - eta * eta * (1 - d * d);
  Float4 r{};
  // A negative k means total internal reflection, for which the result is the zero vector; it also
  // keeps the square root below real.
  if (k < 0) return r;
  // With eta 0.5, k is 1 - 0.25 * 0.36 = 0.91, which gives about (0.3, -0.954, 0), again of unit
  // length. The fourth component stays 0.
  for (int c = 0; c < 3; ++c) r[c] = eta * i[c] - (eta * d + std::sqrt(k)) * n[c];
  return r;
}
// Both have length 1 (0.36 + 0.64 = 1), as refract3 requires, and they repeat the literals in the
// Refract case.
const float kIncident[3] = {0.6f, -0.8f, 0}, kNormal[3] = {0, 1, 0};

// Rounds down rather than towards zero, so negative input still gives a result from 0 up to 1:
// frac(-1.25) = -1.25 + 2 = 0.75.
float frac(float x) { return x - std::floor(x); }
float lerp(float a, float b, float t) { return a + (b - a) * t; }
float saturate(float x) { return std::min(1.0f, std::max(0.0f, x)); }

// One row of the table: the same expression twice, as Cg text for the GPU and as a value worked
// out by C++. Both sides must be edited together.
struct GpuCase {
  const char* name;
  std::string body;  // statements of main, ending with a return of a float4
  Float4 expected;
};

// Wraps the statements into a whole main, so a body may declare locals but no functions; those
// belong in kPrelude.
std::string programOf(const GpuCase& c) {
  return "float4 main(float2 uv : TEXCOORD0) : COLOR\n{\n" + c.body + "\n}\n";
}

// An int, so that C++ divides as Cg should: 7 / 2 gives 3 and 7 % 4 gives 3, while 7 * 0.5 gives
// 3.5.
const int i7 = 7;
// The values of a and b in the comparison cases. They cover less, equal, greater and equal at
// zero, so lt + 2 * eq is (1, 2, 0, 2) and the conditional gives (1, 50, 10, 0).
const float kA[4] = {1, 5, 3, 0}, kB[4] = {2, 5, 1, 0};

// Some results depend on the order of conversions. In IntOpFloatComputesInFloat, 3 * 0.5 is
// computed as 1.5 and then cut to 1, where converting 0.5 to int first would give 0. In
// ConditionalOnVectorsSelectsWithoutArithmetic, 1 / d is infinite for d = 0, and blending the
// branches by multiplication would turn that into NaN instead of 0. In the comma case t gathers 0
// + 2 + 4, k leaves the loop as 6, and m is (6 + 1) * 2 = 14.
const GpuCase kCases[] = {
    {"FmodKeepsTheDividendSign",
     "return float4(fmod(-5.5, 2), fmod(5.5, -2), fmod(7.0, 2.5), -5.5 % 2);",
     {std::fmod(-5.5f, 2.0f), std::fmod(5.5f, -2.0f), std::fmod(7.0f, 2.5f),
      std::fmod(-5.5f, 2.0f)}},
    {"FracTruncRound",
     "return float4(frac(-1.25), frac(2.75), trunc(-2.7), round(2.25));",
     {frac(-1.25f), frac(2.75f), std::trunc(-2.7f), std::floor(2.25f + 0.5f)}},
    {"Lerp",
     "return lerp(float4(0, 1, 2, 3), float4(4, 5, 6, 7), 0.25);",
     {lerp(0, 4, 0.25f), lerp(1, 5, 0.25f), lerp(2, 6, 0.25f), lerp(3, 7, 0.25f)}},
    {"Saturate",
     "return saturate(float4(-1, 0.25, 2, 1));",
     {saturate(-1), saturate(0.25f), saturate(2), saturate(1)}},
    {"MulMatrixVectorIsRowMajor", std::string(kMSource) + "\nreturn mul(M, float4(1, -1, 2, 0.5));",
     toFloat4(mulMatrixVector(kM, kV))},
    {"MulVectorMatrixUsesColumns",
     std::string(kMSource) + "\nreturn mul(float4(1, -1, 2, 0.5), M);",
     toFloat4(mulMatrixVector(kMTransposed, kV))},
    {"MulMatrixMatrixNonSquare",
     "float2x3 A = float2x3(1, 2, 3, -1, 0.5, 2);\n"
     "float3x4 B = {1, 0, 2, 1, 0, 1, 3, -1, 4, 2, 0, 1};\n"
     "return mul(A, B)[1];",
     productRow()},
    {"MatrixRowIndexAndElement",
     std::string(kMSource) + "\nreturn float4(M[1].yz, M[3][3], M[2].x);",
     {kM[1][1], kM[1][2], kM[3][3], kM[2][0]}},
    {"ScalarToVectorAssignment", "float4 c = 0.25;\nc.y = 2;\nreturn c;", {0.25f, 2, 0.25f, 0.25f}},
    {"VectorTruncation",
     "float4 v = float4(1, 2, 3, 4);\nfloat3 p = v;\nfloat2 q = p;\nfloat s = v;\nreturn float4(q, "
     "p.z, s);",
     {1, 2, 3, 1}},
    {"IntFloatMixing",
     "int i = 7;\nfloat a = i / 2;\nfloat b = i * 0.5;\nint j = 2.9;\nreturn float4(a, b, j, i % "
     "4);",
     {static_cast<float>(i7 / 2), i7 * 0.5f, static_cast<float>(static_cast<int>(2.9f)),
      static_cast<float>(i7 % 4)}},
    {"VectorComparison",
     "float4 a = float4(1, 5, 3, 0);\nfloat4 b = float4(2, 5, 1, 0);\n"
     "bool4 lt = a < b;\nbool4 eq = a == b;\nreturn (float4)lt + 2 * (float4)eq;",
     {(kA[0] < kB[0]) + 2.0f * (kA[0] == kB[0]), (kA[1] < kB[1]) + 2.0f * (kA[1] == kB[1]),
      (kA[2] < kB[2]) + 2.0f * (kA[2] == kB[2]), (kA[3] < kB[3]) + 2.0f * (kA[3] == kB[3])}},
    {"ConditionalOnVectors",
     "float4 a = float4(1, 5, 3, 0);\nfloat4 b = float4(2, 5, 1, 0);\nreturn (a < b) ? a : b * 10;",
     {kA[0] < kB[0] ? kA[0] : kB[0] * 10, kA[1] < kB[1] ? kA[1] : kB[1] * 10,
      kA[2] < kB[2] ? kA[2] : kB[2] * 10, kA[3] < kB[3] ? kA[3] : kB[3] * 10}},
    {"ConditionalOnVectorsSelectsWithoutArithmetic",
     "float4 d = float4(0, 1, 2, 4);\nreturn (d != 0) ? 1 / d : 0;",
     {0, 1, 0.5f, 0.25f}},
    {"IntOpFloatComputesInFloat",
     "int i = 3;\ni *= 0.5;\nint j = 3;\nj /= 0.5;\nint3 v = int3(1, 2, 3);\nv *= 1.5;\n"
     "return float4(i, j, v.yz);",
     {static_cast<float>(static_cast<int>(3 * 0.5f)),
      static_cast<float>(static_cast<int>(3 / 0.5f)),
      static_cast<float>(static_cast<int>(2 * 1.5f)),
      static_cast<float>(static_cast<int>(3 * 1.5f))}},
    {"CommaOperatorAndScalarSwizzleWrite",
     "int k = 0;\nfloat t = 0;\nfor (int i = 0; i < 3; i++, k += 2)\n  t += k;\n"
     "float f = 0;\nf.x = 3;\nf.r += 1;\nfloat m = (k = k + 1, k * 2);\nreturn float4(t, f, k, m);",
     {0 + 2 + 4, 3 + 1, 6 + 1, 7 * 2}},
    {"Refract", "return float4(refract(float3(0.6, -0.8, 0), float3(0, 1, 0), 0.5), 1);",
     [] {
       // refract3 fills only x, y and z; the fourth component is set to 1 to match the float4(...,
       // 1) in the case's text.
       Float4 r = refract3(kIncident, kNormal, 0.5f);
       r[3] = 1;
       return r;
     }()},
    {"ScalarSwizzleCastAndAny",
     "float x = 0.5;\nfloat3 s = x.xxx;\nreturn float4(s.xy, (float)(int)2.7, any(float3(0, 0, 1)) "
     "? 1 : 0);",
     {0.5f, 0.5f, 2, 1}},
    {"Atan2RsqrtLog10Step",
     "return float4(atan2(1, -1), rsqrt(4), log10(1000), step(0.5, 0.7));",
     {std::atan2(1.0f, -1.0f), 1 / std::sqrt(4.0f), std::log10(1000.0f),
      0.7f >= 0.5f ? 1.0f : 0.0f}},
    {"UserFunctionsOverloadsAndOutParameters",
     "return combine(float2(3, 4), 2);",
     {5, 6, 3.0f * 2, 4.0f * 2}},
    {"LoopsAndStaticConstArrays",
     "float4 s = 0;\nfor (int k = 0; k < 3; k++)\n  s += kSteps[k];\nreturn s;",
     {1 + 2 + 4.0f, 1 + 2 + 4.0f, 1 + 2 + 4.0f, 1 + 2 + 4.0f}},
};

// Functions and globals some cases call.
const char* const kPrelude =
    "static const float kSteps[3] = {1, 2, 4};\n"
    "float2 scaled(float2 v, float s) { return v * s; }\n"
    "float2 scaled(float2 v, int s) { return v + s; }\n"
    "void split(float2 v, out float2 a, out float2 b) { a = v + 2; b = v; }\n"
    "float4 combine(float2 v, float s)\n{\n  float2 a, b;\n  split(v, a, b);\n  return float4(a, "
    "scaled(b, s));\n}\n";

// Gives each case its own Cg context, so neither programs nor listings carry over from one case to
// the next.
class GpuProgram : public ::testing::TestWithParam<GpuCase> {
 protected:
  void SetUp() override {
    CgTest::ensureGLContext();
    m_Context = cgCreateContext();
  }
  // The test releases no program itself; destroying the context takes its programs along.
  void TearDown() override { cgDestroyContext(m_Context); }
  CGcontext m_Context = nullptr;
};

TEST_P(GpuProgram, MatchesTheCpuValue) {
  const GpuCase& c = GetParam();
  // The prelude goes in front of every case, though few use it. In combine(float2(3, 4), 2) the
  // parameter s is a float, so the multiplying overload of scaled must be chosen: (6, 8), where
  // the int overload would give (5, 6).
  std::string source = std::string(kPrelude) + programOf(c);
  CGprogram program =
      cgCreateProgram(m_Context, CG_SOURCE, source.c_str(), CG_PROFILE_FP40, "main", nullptr);
  ASSERT_NE(program, nullptr) << cgGetLastListing(m_Context);
  cgGLLoadProgram(program);
  // Loading returns nothing, so failure shows only in cgGetError. The message adds the generated
  // GLSL, to which a driver's complaint refers.
  ASSERT_EQ(cgGetError(), CG_NO_ERROR)
      << cgGetLastListing(m_Context) << cgGetProgramString(program, CG_COMPILED_PROGRAM);
  CgTest::FloatTarget target(2, 2);
  cgGLBindProgram(program);
  // Only a fragment profile is enabled; the vertices go through the fixed-function pipeline.
  cgGLEnableProfile(CG_PROFILE_FP40);
  target.drawQuad();
  cgGLDisableProfile(CG_PROFILE_FP40);
  ASSERT_EQ(cgGetError(), CG_NO_ERROR);
  std::vector<float> got = target.texel(1, 0);
  // GPU and CPU may round functions such as atan2 or log10 differently, so the comparison allows a
  // small absolute error.
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(got[static_cast<size_t>(i)], c.expected[static_cast<size_t>(i)], 1e-5f)
        << "component " << i << "\n"
        << cgGetProgramString(program, CG_COMPILED_PROGRAM);
}

INSTANTIATE_TEST_SUITE_P(Families, GpuProgram, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GpuCase>& info) {
                           // Becomes part of the test's name, so names in the table must be unique
                           // and free of spaces and punctuation.
                           return std::string(info.param.name);
                         });

// Texture lookups with nearest filtering from the sampler_state block: every texel
// of an asymmetric texture is read at its centre and must come back unchanged.
struct TextureCase {
  const char* name;
  // The program has the texture's size written into its coordinates, so it must agree with the
  // three numbers below.
  const char* source;
  int width, height, depth;  // depth 0: a 2D texture
};

// WPOS lies at pixel centres, so dividing by the size hits texel centres. The 3D case stacks its
// layers upwards in the target: row 3 gives z = floor(3 / 2) = 1 and y = 3 - 2 = 1, read at (y +
// 0.5) / 2 = 0.75 and (z + 0.5) / 2 = 0.75.
const TextureCase kTextureCases[] = {
    {"Tex2D",
     "sampler2D t = sampler_state { MinFilter = Nearest; MagFilter = Nearest; WrapS = ClampToEdge; "
     "};\n"
     "float4 main(float4 p : WPOS) : COLOR { return tex2D(t, p.xy / float2(3, 2)); }\n",
     3, 2, 0},
    {"Tex3D",
     "sampler3D t = sampler_state { MinFilter = Nearest; MagFilter = Nearest; };\n"
     "float4 main(float4 wpos : WPOS) : COLOR\n{\n  float2 p = floor(wpos.xy);\n  float z = "
     "floor(p.y / 2);\n"
     "  float y = p.y - 2 * z;\n  return tex3D(t, float3((p.x + 0.5) / 3, (y + 0.5) / 2, (z + 0.5) "
     "/ 2));\n}\n",
     3, 2, 2},
};

class TextureLookup : public ::testing::TestWithParam<TextureCase> {};

TEST_P(TextureLookup, ReadsEveryTexelAtItsPlace) {
  CgTest::ensureGLContext();
  const TextureCase& c = GetParam();
  // A 2D texture counts as a single layer, so the size products below hold for both kinds.
  int depth = std::max(1, c.depth);
  // Distinct values per texel and channel, so flips and swaps show.
  std::vector<float> data;
  // x runs fastest, then y, then the layer, the order in which GL takes texels. Multiples of 1/64
  // are exact in a float, which permits the exact comparison at the end.
  for (int i = 0; i < c.width * c.height * depth; ++i)
    for (int ch = 0; ch < 4; ++ch) data.push_back(static_cast<float>(i * 4 + ch) / 64.0f);
  GLenum target = c.depth ? GL_TEXTURE_3D : GL_TEXTURE_2D;
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(target, texture);
  // Linear filters here: only the program's sampler state makes the lookup exact.
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (c.depth)
    glTexImage3D(target, 0, GL_RGBA32F, c.width, c.height, c.depth, 0, GL_RGBA, GL_FLOAT,
                 data.data());
  else
    glTexImage2D(target, 0, GL_RGBA32F, c.width, c.height, 0, GL_RGBA, GL_FLOAT, data.data());
  // Unbound again, so the draw finds the texture only if the runtime binds it.
  glBindTexture(target, 0);

  CGcontext context = cgCreateContext();
  // With managed parameters the runtime binds textures along with the program, so no texture is
  // enabled by hand below.
  cgGLSetManageTextureParameters(context, CG_TRUE);
  CGprogram program =
      cgCreateProgram(context, CG_SOURCE, c.source, CG_PROFILE_ARBFP1, "main", nullptr);
  ASSERT_NE(program, nullptr) << cgGetLastListing(context);
  cgGLLoadProgram(program);
  CGparameter t = cgGetNamedParameter(program, "t");
  ASSERT_NE(t, nullptr);
  cgGLSetTextureParameter(t, texture);
  // Must follow cgGLSetTextureParameter: the sampler's filters are applied to the texture that the
  // parameter holds.
  cgSetSamplerState(t);
  {
    // One pixel per texel, so the 3D case draws into 3 by 4 pixels. The block ends the target's
    // life before the texture and the Cg context go.
    CgTest::FloatTarget fbo(c.width, c.height * depth);
    cgGLBindProgram(program);
    cgGLEnableProfile(CG_PROFILE_ARBFP1);
    fbo.drawQuad();
    cgGLDisableProfile(CG_PROFILE_ARBFP1);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR) << cgGetLastListing(context);
    EXPECT_EQ(fbo.read(), data);
  }
  glDeleteTextures(1, &texture);
  cgDestroyContext(context);
}

INSTANTIATE_TEST_SUITE_P(Samplers, TextureLookup, ::testing::ValuesIn(kTextureCases),
                         [](const ::testing::TestParamInfo<TextureCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
