#pragma once
// Line segments kept in a GL buffer object: the vertex positions (three floats each,
// two per segment) are uploaded once and drawn as GL_LINES as often as needed, in the
// order they were given.

#include <GL/gl.h>

#include <vector>

class LineBuffer {
 public:
  LineBuffer() = default;
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;
  // Deletes the buffer object (needs the GL context that made it).
  ~LineBuffer();

  // Replaces the segments by `positions` (x, y, z of each vertex; a multiple of six
  // floats, else the hard assertion "positions.size() % 6 == 0"). Needs a GL context
  // with GL_ARB_vertex_buffer_object.
  void upload(const std::vector<float>& positions);
  // Draws the segments with the current colour and state; nothing before upload or
  // for no segments. Leaves no buffer bound and the vertex array disabled.
  void draw() const;

  int vertexCount() const { return m_VertexCount; }

 private:
  GLuint m_Buffer = 0;
  int m_VertexCount = 0;
};
