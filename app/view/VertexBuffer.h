#pragma once
// Vertices kept in a GL buffer object: interleaved floats uploaded once and drawn as
// often as needed, in the order they were given. Two layouts: line segments (x, y, z;
// two vertices per segment, GL_LINES) and textured quads (x, y, z, s, t; four vertices
// per quad, GL_QUADS).

#include <GL/gl.h>

#include <vector>

class VertexBuffer {
 public:
  enum class Layout { Lines, TexturedQuads };

  explicit VertexBuffer(Layout layout) : m_Layout(layout) {}
  VertexBuffer(const VertexBuffer&) = delete;
  VertexBuffer& operator=(const VertexBuffer&) = delete;
  // Deletes the buffer object (needs the GL context that made it).
  ~VertexBuffer();

  // Replaces the vertices by `floats`: whole primitives of the layout (a multiple of 6
  // floats for lines, of 20 for quads, else the hard assertion "floats.size() %
  // primitive == 0"). Needs a GL context with GL_ARB_vertex_buffer_object.
  void upload(const std::vector<float>& floats);
  // Draws the primitives with the current colour and state, quads with their texture
  // coordinates on the active texture unit; nothing before upload or for none. Leaves
  // no buffer bound and the vertex and texture coordinate arrays disabled.
  void draw() const;

  int vertexCount() const { return m_VertexCount; }

 private:
  Layout m_Layout;
  GLuint m_Buffer = 0;
  int m_VertexCount = 0;
};
