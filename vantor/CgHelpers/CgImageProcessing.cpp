/*
 * Compiles a caller's fragment program into a full-screen pass and draws it. init joins the header
 * text and the source, then fetches uniforms and technique from the compiled effect; both apply
 * overloads point the vertex arrays at their data, the shared buffer or client memory, and hand
 * over to draw, which wraps the draw call in the shader's begin and end. init must come first,
 * since it creates the quad buffer and the handles draw uses.
 */
#include "vantor/CgHelpers/CgImageProcessing.h"

#include <cstdio>
#include <string>

#include "vantor/CgHelpers/ImageProcessingHeader.h"
#include "zeph/Zeph.h"

ZEPH_LOAD(GL_ARB_vertex_buffer_object)
ZEPH_LOAD(GL_ARB_multitexture)

namespace Vantor {
namespace CgHelpers {

namespace {

// The shared quad: six vertices, all positions (3 floats) then all texture
// coordinates (2 floats) from byte 72 on.
GLuint s_QuadBuffer = 0;
int s_QuadCounter = 0;
constexpr int kTexCoordOffset = 6 * 3 * sizeof(float);

// Reserves 120 bytes, 72 for positions and 48 for texture coordinates, and fills the two parts
// separately. The corners are already in clip space because the OpenGL vertex program passes x and
// y through unchanged.
void buildQuad() {
  static const float kPositions[6 * 3] = {-1, -1, 0, 1, -1, 0, 1,  1, 0,
                                          -1, -1, 0, 1, 1,  0, -1, 1, 0};
  static const float kTexCoords[6 * 2] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
  glGenBuffersARB(1, &s_QuadBuffer);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, s_QuadBuffer);
  glBufferDataARB(GL_ARRAY_BUFFER_ARB, 6 * 20, nullptr, GL_STATIC_DRAW_ARB);
  glBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, sizeof kPositions, kPositions);
  glBufferSubDataARB(GL_ARRAY_BUFFER_ARB, kTexCoordOffset, sizeof kTexCoords, kTexCoords);
}

// Header and source are dumped together, so line numbers that the compiler counts from the start
// of the header can be matched in the file. Each failure overwrites the previous dump.
void dumpFailedSource(const std::string& source, const char* message) {
  std::fprintf(stderr, "\n\n\n                    -= ERROR - Cg Compilation =-\n");
  std::fprintf(stderr, "[dump in 'CgImageProcessing_lasterror.cg']\n\n\n");
  std::fprintf(stderr, "%s\n%s", source.c_str(), message);
  std::FILE* f = std::fopen("CgImageProcessing_lasterror.cg", "w");
  if (f != nullptr) {
    std::fwrite(source.data(), 1, source.size(), f);
    std::fclose(f);
  } else {
    std::fprintf(stderr, "\n(cannot write 'CgImageProcessing_lasterror.cg')");
  }
  std::fprintf(stderr, "\n\n\n");
}

}  // namespace

int imageProcessingInitCount() { return s_QuadCounter; }

void CgImageProcessing::init(const char* source) {
  VANTOR_CHECK_TEXT(s_QuadCounter >= 0, "s_QuadCounter >= 0");
  // GL does not hand out 0 as a new buffer name, so 0 means not built yet.
  if (s_QuadBuffer == 0) buildQuad();
  ++s_QuadCounter;

  static const char* kExtraArgs[] = {"-DRUNTIME", nullptr};
  const std::string full = std::string(kImageProcessingHeader) + "\n\n" + source;
  try {
    m_Shader.init(full.c_str(), kExtraArgs);
    m_DestRegionCoord.init(m_Shader, "DestRegionCoord");
    m_Viewport.init(m_Shader, "Viewport");
    m_DestRegionSize.init(m_Shader, "DestRegionSize");
    m_InvDestRegionSize.init(m_Shader, "InvDestRegionSize");
    m_Main.init(m_Shader, "t_main");
    m_Main.activate();
  } catch (const CgException& e) {
    dumpFailedSource(full, e.message());
    Errors::rethrowWithCaller(e, __FILE__, __LINE__);
  }
}

void CgImageProcessing::apply(int width, int height) {
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, s_QuadBuffer);
  // With a buffer bound, these pointers are byte offsets into it: 0 for the positions, 72 for the
  // texture coordinates.
  glVertexPointer(3, GL_FLOAT, 0, nullptr);
  glClientActiveTextureARB(GL_TEXTURE0_ARB);
  glTexCoordPointer(2, GL_FLOAT, 0, reinterpret_cast<const void*>(kTexCoordOffset));
  draw(width, height, 6);
}

void CgImageProcessing::apply(int width, int height, const std::vector<Math::PixelRect>& rects) {
  // Positions in clip space and texture coordinates as fractions of the destination,
  // so that the vertex program gives every pixel the position the full quad gives it.
  std::vector<float> positions, texCoords;
  positions.reserve(rects.size() * 18);
  texCoords.reserve(rects.size() * 12);
  for (const Math::PixelRect& r : rects) {
    // For example, x = 160 and w = 320 in a 640-pixel width give u from 0.25 to 0.75, hence clip x
    // from -0.5 to 0.5; the vertex program scales u back to pixels 160 to 480.
    const float u0 = float(r.x) / float(width), u1 = float(r.x + r.w) / float(width);
    const float v0 = float(r.y) / float(height), v1 = float(r.y + r.h) / float(height);
    const float corners[6][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v0}, {u1, v1}, {u0, v1}};
    for (const auto& c : corners) {
      positions.insert(positions.end(), {2.0f * c[0] - 1.0f, 2.0f * c[1] - 1.0f, 0.0f});
      texCoords.insert(texCoords.end(), {c[0], c[1]});
    }
  }
  if (rects.empty()) return;
  // Unbinding the buffer makes the pointers below client memory addresses. Both vectors must stay
  // alive and unchanged until draw returns.
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  glVertexPointer(3, GL_FLOAT, 0, positions.data());
  glClientActiveTextureARB(GL_TEXTURE0_ARB);
  glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
  draw(width, height, int(rects.size()) * 6);
}

void CgImageProcessing::draw(int width, int height, int count) {
  m_Viewport.set(0.0f, 0.0f, float(width), float(height));
  m_DestRegionCoord.set(0.0f, 0.0f);
  m_DestRegionSize.set(float(width), float(height));
  m_InvDestRegionSize.set(1.0f / float(width), 1.0f / float(height));

  // The enable bits cover face culling but not the viewport, which is therefore saved by hand, nor
  // the client arrays, which are switched off one by one after the draw.
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_CULL_FACE);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  glViewport(0, 0, width, height);

  m_Shader.begin();
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glDrawArrays(GL_TRIANGLES, 0, count);
  glDisableClientState(GL_VERTEX_ARRAY);
  glClientActiveTextureARB(GL_TEXTURE0_ARB);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  m_Shader.end();

  glPopAttrib();
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

}  // namespace CgHelpers
}  // namespace Vantor
