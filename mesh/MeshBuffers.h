#pragma once
// The GPU copy of a mesh: one vertex buffer object holding all positions, then all
// normals, then all texture coordinates (3 floats each), and an element buffer of
// 32-bit indices drawn as triangles. Vertices are gathered immediate-mode style
// (current attributes, addVertex) and then uploaded once.

#include <GL/gl.h>

#include <cstdint>
#include <vector>

class MeshBuffers {
 public:
  MeshBuffers() { reset(); }
  MeshBuffers(const MeshBuffers&) = delete;
  MeshBuffers& operator=(const MeshBuffers&) = delete;
  // Deletes the GL buffers once uploaded (needs the GL context then).
  ~MeshBuffers();

  // Deletes uploaded buffers, zeroes the current attributes, empties the staging data.
  void reset();
  void setNormal(float x, float y, float z);
  void setPosition(float x, float y, float z);
  void setTexCoord(float x, float y, float z);
  // Appends the current position, normal and texture coordinate.
  void addVertex();
  void addIndex(uint32_t index);

  // Creates the two buffers from the staging data and frees it. Needs a GL context
  // with GL_ARB_vertex_buffer_object.
  void upload();
  // Draws the indexed triangles; the caller sets every other GL state.
  void draw() const;
  // Draws the triangles with their corners apart, each corner with the texture
  // coordinate (1, 0, 0), (0, 1, 0) or (0, 0, 1) on unit 2, so that a fragment program
  // knows how near it lies to an edge. The buffer of corners is made from the uploaded
  // buffers at the first call (needs them uploaded) and kept.
  void drawCorners();

  int32_t vertexCount() const { return m_VertexCount; }
  int32_t indexCount() const { return m_IndexCount; }
  bool uploaded() const { return !m_NotUploaded; }

 private:
  GLuint m_VertexBuffer = 0;
  int32_t m_VertexCount = 0;
  GLenum m_Mode = GL_TRIANGLES;
  uintptr_t m_PositionOffset = 0, m_NormalOffset = 0, m_TexCoordOffset = 0;
  GLuint m_IndexBuffer = 0;
  int32_t m_IndexCount = 0;

  std::vector<float> m_Positions, m_Normals, m_TexCoords;
  float m_Position[3], m_Normal[3], m_TexCoord[3];
  GLenum m_PendingMode = GL_TRIANGLES;
  bool m_NotUploaded = true;
  std::vector<uint32_t> m_Indices;

  // The buffer of drawCorners: positions, normals, texture coordinates and corner
  // coordinates of 3 * triangles corners, one block each.
  GLuint m_CornerBuffer = 0;
  int32_t m_CornerCount = 0;
};
