#pragma once
// Textured quads kept in a GL buffer object: vertices of five floats (x, y, z, s, t),
// four per quad, uploaded once and drawn as GL_QUADS as often as needed.

#include <GL/gl.h>

#include <vector>

class QuadBuffer {
 public:
  QuadBuffer() = default;
  QuadBuffer(const QuadBuffer&) = delete;
  QuadBuffer& operator=(const QuadBuffer&) = delete;
  // Deletes the buffer object (needs the GL context that made it).
  ~QuadBuffer();

  // Replaces the quads by `vertices` (a multiple of 20 floats, else the hard assertion
  // "vertices.size() % 20 == 0"). Needs a GL context with GL_ARB_vertex_buffer_object.
  void upload(const std::vector<float>& vertices);
  // Draws the quads with texture coordinates on the active texture unit and the
  // current state; nothing before upload or for no quads. Leaves no buffer bound and
  // the vertex and texture coordinate arrays disabled.
  void draw() const;

  int vertexCount() const { return m_VertexCount; }

 private:
  GLuint m_Buffer = 0;
  int m_VertexCount = 0;
};
