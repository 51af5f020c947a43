/*
 * Keeps line segments in one GL buffer, which the first upload makes and later uploads refill. The
 * vertex count links upload to draw: while it is zero, draw returns before touching GL.
 */
#include "app/LineBuffer.h"

#include "vantor/Errors/Errors.h"
#include "zeph/Zeph.h"

ZEPH_LOAD(GL_ARB_vertex_buffer_object)

LineBuffer::~LineBuffer() {
  if (m_Buffer != 0) glDeleteBuffersARB(1, &m_Buffer);
}

void LineBuffer::upload(const std::vector<float>& positions) {
  VANTOR_ASSERT_TEXT(positions.size() % 6 == 0, "positions.size() % 6 == 0");
  if (m_Buffer == 0) glGenBuffersARB(1, &m_Buffer);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, m_Buffer);
  glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(positions.size() * sizeof(float)),
                  positions.data(), GL_STATIC_DRAW_ARB);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  // Twelve floats give 4 vertices, so 2 segments.
  m_VertexCount = int(positions.size() / 3);
}

void LineBuffer::draw() const {
  if (m_VertexCount == 0) return;
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, m_Buffer);
  // With a buffer bound, the null pointer means offset 0 inside it.
  glVertexPointer(3, GL_FLOAT, 0, nullptr);
  glEnableClientState(GL_VERTEX_ARRAY);
  glDrawArrays(GL_LINES, 0, m_VertexCount);
  glDisableClientState(GL_VERTEX_ARRAY);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}
