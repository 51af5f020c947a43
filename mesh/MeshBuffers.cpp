#include "mesh/MeshBuffers.h"

#include "zeph/Zeph.h"

ZEPH_LOAD(GL_ARB_vertex_buffer_object)
ZEPH_LOAD(GL_ARB_multitexture)

MeshBuffers::~MeshBuffers() {
  if (!m_NotUploaded) {
    glDeleteBuffersARB(1, &m_VertexBuffer);
    glDeleteBuffersARB(1, &m_IndexBuffer);
  }
}

void MeshBuffers::reset() {
  if (!m_NotUploaded) {
    glDeleteBuffersARB(1, &m_VertexBuffer);
    glDeleteBuffersARB(1, &m_IndexBuffer);
    m_NotUploaded = true;
  }
  for (int a = 0; a < 3; ++a) m_Position[a] = m_Normal[a] = m_TexCoord[a] = 0.0f;
  m_Positions.clear();
  m_Normals.clear();
  m_TexCoords.clear();
  m_Indices.clear();
  m_VertexCount = 0;
  m_PendingMode = GL_TRIANGLES;
}

void MeshBuffers::setNormal(float x, float y, float z) {
  m_Normal[0] = x;
  m_Normal[1] = y;
  m_Normal[2] = z;
}

void MeshBuffers::setPosition(float x, float y, float z) {
  m_Position[0] = x;
  m_Position[1] = y;
  m_Position[2] = z;
}

void MeshBuffers::setTexCoord(float x, float y, float z) {
  m_TexCoord[0] = x;
  m_TexCoord[1] = y;
  m_TexCoord[2] = z;
}

void MeshBuffers::addVertex() {
  m_Positions.insert(m_Positions.end(), m_Position, m_Position + 3);
  m_Normals.insert(m_Normals.end(), m_Normal, m_Normal + 3);
  m_TexCoords.insert(m_TexCoords.end(), m_TexCoord, m_TexCoord + 3);
  ++m_VertexCount;
}

void MeshBuffers::addIndex(uint32_t index) { m_Indices.push_back(index); }

void MeshBuffers::upload() {
  const GLsizeiptrARB block = GLsizeiptrARB(m_VertexCount) * 12;
  m_PositionOffset = 0;
  m_NormalOffset = uintptr_t(block);
  m_TexCoordOffset = uintptr_t(2 * block);

  // Vertex buffer: positions, normals, texture coordinates, one block each.
  glGenBuffersARB(1, &m_VertexBuffer);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, m_VertexBuffer);
  glBufferDataARB(GL_ARRAY_BUFFER_ARB, 3 * block, nullptr, GL_STATIC_DRAW_ARB);
  glBufferSubDataARB(GL_ARRAY_BUFFER_ARB, GLintptrARB(m_PositionOffset), block, m_Positions.data());
  glBufferSubDataARB(GL_ARRAY_BUFFER_ARB, GLintptrARB(m_NormalOffset), block, m_Normals.data());
  glBufferSubDataARB(GL_ARRAY_BUFFER_ARB, GLintptrARB(m_TexCoordOffset), block, m_TexCoords.data());
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);

  glGenBuffersARB(1, &m_IndexBuffer);
  glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, m_IndexBuffer);
  glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GLsizeiptrARB(m_Indices.size()) * 4,
                  m_Indices.data(), GL_STATIC_DRAW_ARB);
  glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);

  m_IndexCount = int32_t(m_Indices.size());
  m_Mode = m_PendingMode;
  // The staging data gives its memory back: the GL buffers hold the mesh now.
  std::vector<float>().swap(m_Positions);
  std::vector<float>().swap(m_Normals);
  std::vector<float>().swap(m_TexCoords);
  std::vector<uint32_t>().swap(m_Indices);
  m_NotUploaded = false;
}

void MeshBuffers::draw() const {
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, m_VertexBuffer);
  glVertexPointer(3, GL_FLOAT, 0, reinterpret_cast<const void*>(m_PositionOffset));
  glNormalPointer(GL_FLOAT, 0, reinterpret_cast<const void*>(m_NormalOffset));
  glClientActiveTextureARB(GL_TEXTURE0_ARB);
  glTexCoordPointer(3, GL_FLOAT, 0, reinterpret_cast<const void*>(m_TexCoordOffset));
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, m_IndexBuffer);
  glDrawElements(m_Mode, m_IndexCount, GL_UNSIGNED_INT, nullptr);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glClientActiveTextureARB(GL_TEXTURE0_ARB);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}
