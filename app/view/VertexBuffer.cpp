#include "app/view/VertexBuffer.h"

#include "vantor/Errors/Errors.h"
#include "zeph/Zeph.h"

ZEPH_LOAD(GL_ARB_vertex_buffer_object)

namespace {

// Floats per vertex and vertices per primitive of each layout.
int floatsPerVertex(VertexBuffer::Layout layout) {
  return layout == VertexBuffer::Layout::Lines ? 3 : 5;
}
int verticesPerPrimitive(VertexBuffer::Layout layout) {
  return layout == VertexBuffer::Layout::Lines ? 2 : 4;
}

}  // namespace

VertexBuffer::~VertexBuffer() {
  if (m_Buffer != 0) glDeleteBuffersARB(1, &m_Buffer);
}

void VertexBuffer::upload(const std::vector<float>& floats) {
  const size_t primitive = size_t(floatsPerVertex(m_Layout) * verticesPerPrimitive(m_Layout));
  VANTOR_ASSERT_TEXT(floats.size() % primitive == 0, "floats.size() % primitive == 0");
  if (m_Buffer == 0) glGenBuffersARB(1, &m_Buffer);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, m_Buffer);
  glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(floats.size() * sizeof(float)), floats.data(),
                  GL_STATIC_DRAW_ARB);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  m_VertexCount = int(floats.size() / size_t(floatsPerVertex(m_Layout)));
}

void VertexBuffer::draw() const {
  if (m_VertexCount == 0) return;
  const bool quads = m_Layout == Layout::TexturedQuads;
  const GLsizei stride = GLsizei(floatsPerVertex(m_Layout) * sizeof(float));
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, m_Buffer);
  glVertexPointer(3, GL_FLOAT, stride, nullptr);
  glEnableClientState(GL_VERTEX_ARRAY);
  if (quads) {
    glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  glDrawArrays(quads ? GL_QUADS : GL_LINES, 0, m_VertexCount);
  if (quads) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}
