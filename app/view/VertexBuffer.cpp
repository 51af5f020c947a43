/*
 * Copies quads from a float array into a GL buffer object and draws them from there through
 * client-state arrays. The layout chosen at construction sets the vertex size, on which the check
 * in upload and the stride and offsets in draw all depend, so they must change together. upload
 * makes the buffer object on first use and refills it later, and draw relies on the vertex count
 * it leaves.
 */
#include "app/view/VertexBuffer.h"

#include "vantor/Errors/Errors.h"
#include "zeph/Zeph.h"

ZEPH_LOAD(GL_ARB_vertex_buffer_object)
ZEPH_LOAD(GL_ARB_multitexture)

namespace {

constexpr int kVerticesPerQuad = 4;

// Floats per vertex of each layout.
int floatsPerVertex(VertexBuffer::Layout layout) {
  // Position 3 plus coordinates 3 and 2 make 8 floats, position 3 plus 2 make 5: strides of 32 and
  // 20 bytes.
  return layout == VertexBuffer::Layout::EdgeQuads ? 8 : 5;
}

// The texture coordinates of `unit` (client state), `size` floats at float `offset` of
// each vertex.
void texCoordArray(GLenum unit, GLint size, GLsizei stride, size_t offset) {
  glClientActiveTextureARB(unit);
  // While a buffer is bound the pointer is a byte offset into it: float 6 becomes byte 24.
  glTexCoordPointer(size, GL_FLOAT, stride, reinterpret_cast<const void*>(offset * sizeof(float)));
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}
void noTexCoordArray(GLenum unit) {
  glClientActiveTextureARB(unit);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

}  // namespace

VertexBuffer::~VertexBuffer() {
  if (m_Buffer != 0) glDeleteBuffersARB(1, &m_Buffer);
}

void VertexBuffer::upload(const std::vector<float>& floats) {
  const size_t primitive = size_t(floatsPerVertex(m_Layout) * kVerticesPerQuad);
  VANTOR_ASSERT_TEXT(floats.size() % primitive == 0, "floats.size() % primitive == 0");
  if (m_Buffer == 0) glGenBuffersARB(1, &m_Buffer);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, m_Buffer);
  glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(floats.size() * sizeof(float)), floats.data(),
                  GL_STATIC_DRAW_ARB);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  m_VertexCount = int(floats.size() / size_t(floatsPerVertex(m_Layout)));
}

void VertexBuffer::draw() const {
  // Also keeps the offsets below from being taken as client memory addresses, as they would be
  // with buffer 0 bound before the first upload.
  if (m_VertexCount == 0) return;
  const GLsizei stride = GLsizei(floatsPerVertex(m_Layout) * sizeof(float));
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, m_Buffer);
  glVertexPointer(3, GL_FLOAT, stride, nullptr);
  glEnableClientState(GL_VERTEX_ARRAY);
  if (m_Layout == Layout::TexturedQuads) {
    glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDrawArrays(GL_QUADS, 0, m_VertexCount);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  } else {
    texCoordArray(GL_TEXTURE0_ARB, 3, stride, 3);
    texCoordArray(GL_TEXTURE1_ARB, 2, stride, 6);
    glDrawArrays(GL_QUADS, 0, m_VertexCount);
    // Unit 1 goes first because the last call decides which client unit stays active.
    noTexCoordArray(GL_TEXTURE1_ARB);
    noTexCoordArray(GL_TEXTURE0_ARB);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}
