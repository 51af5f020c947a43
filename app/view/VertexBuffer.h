#pragma once
// Vertices kept in a GL buffer object: interleaved floats uploaded once and drawn as
// often as needed, in the order they were given, as quads (four vertices a quad,
// GL_QUADS) of two layouts: textured quads (x, y, z, s, t) and the quads of the cell
// edges (x, y, z, then three texture coordinates on unit 0 and two on unit 1).

#include <GL/gl.h>

#include <vector>

class VertexBuffer {
 public:
  enum class Layout { TexturedQuads, EdgeQuads };

  explicit VertexBuffer(Layout layout) : m_Layout(layout) {}
  VertexBuffer(const VertexBuffer&) = delete;
  VertexBuffer& operator=(const VertexBuffer&) = delete;
  // Deletes the buffer object (needs the GL context that made it).
  ~VertexBuffer();

  // Replaces the vertices by `floats`: whole quads of the layout (a multiple of 20
  // floats for textured quads, of 32 for edge quads, else the hard assertion
  // "floats.size() % primitive == 0"). Needs a GL context with
  // GL_ARB_vertex_buffer_object.
  void upload(const std::vector<float>& floats);
  // Draws the quads with the current colour and state, textured quads with their
  // texture coordinates on the active texture unit, edge quads on units 0 and 1;
  // nothing before upload or for none. Leaves no buffer bound and the vertex and
  // texture coordinate arrays disabled; edge quads leave unit 0 the client's active
  // texture unit.
  void draw() const;

  int vertexCount() const { return m_VertexCount; }

 private:
  Layout m_Layout;
  GLuint m_Buffer = 0;
  int m_VertexCount = 0;
};
