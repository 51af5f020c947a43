/*
 * Keeps quad vertices in a buffer object that upload creates on first use and refills later, and
 * that draw binds only while it issues the quads. The vertex count links the two: while it is 0,
 * draw returns before touching GL.
 */
#include "app/QuadBuffer.h"

#include "vantor/Errors/Errors.h"
#include "zeph/Zeph.h"

ZEPH_LOAD(GL_ARB_vertex_buffer_object)

namespace {
constexpr int kFloatsPerVertex = 5;
}  // namespace

QuadBuffer::~QuadBuffer() {
  // Without an upload there is no buffer, and the destructor makes no GL call.
  if (m_Buffer != 0) glDeleteBuffersARB(1, &m_Buffer);
}

void QuadBuffer::upload(const std::vector<float>& vertices) {
  VANTOR_ASSERT_TEXT(vertices.size() % 20 == 0, "vertices.size() % 20 == 0");
  if (m_Buffer == 0) glGenBuffersARB(1, &m_Buffer);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, m_Buffer);
  glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(vertices.size() * sizeof(float)),
                  vertices.data(), GL_STATIC_DRAW_ARB);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  // 40 floats make 8 vertices, which are two quads.
  m_VertexCount = int(vertices.size() / kFloatsPerVertex);
}

void QuadBuffer::draw() const {
  if (m_VertexCount == 0) return;
  const GLsizei stride = kFloatsPerVertex * sizeof(float);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, m_Buffer);
  // While a buffer is bound these pointers are byte offsets into it: positions start at 0, texture
  // coordinates after three floats, at 12.
  glVertexPointer(3, GL_FLOAT, stride, nullptr);
  glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glDrawArrays(GL_QUADS, 0, m_VertexCount);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}
