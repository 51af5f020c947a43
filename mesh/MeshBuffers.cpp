/*
 * Gathers vertices and indices in CPU vectors, moves them into GL buffers and draws them in two
 * ways. The order is: set the attributes, addVertex for each vertex, addIndex for each corner,
 * upload, then draw or drawCorners. upload empties the vectors, so drawCorners reads the GL
 * buffers back to build its own buffer once. m_NotUploaded tells whether the two main buffers
 * exist, and a non-zero m_CornerBuffer tells the same of the third; reset and the destructor
 * delete by these two marks.
 */
#include "mesh/MeshBuffers.h"

#include "zeph/Zeph.h"

ZEPH_LOAD(GL_ARB_vertex_buffer_object)
ZEPH_LOAD(GL_ARB_multitexture)

MeshBuffers::~MeshBuffers() {
  if (!m_NotUploaded) {
    glDeleteBuffersARB(1, &m_VertexBuffer);
    glDeleteBuffersARB(1, &m_IndexBuffer);
  }
  if (m_CornerBuffer != 0) glDeleteBuffersARB(1, &m_CornerBuffer);
}

// The constructor runs this too. The member initialisers have then already set m_NotUploaded to
// true and m_CornerBuffer to 0, so no GL call is made and an object can be built without a GL
// context.
void MeshBuffers::reset() {
  if (!m_NotUploaded) {
    glDeleteBuffersARB(1, &m_VertexBuffer);
    glDeleteBuffersARB(1, &m_IndexBuffer);
    m_NotUploaded = true;
  }
  if (m_CornerBuffer != 0) glDeleteBuffersARB(1, &m_CornerBuffer);
  m_CornerBuffer = 0;
  m_CornerCount = 0;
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

// The current attributes stay as they are afterwards, so one that is not set again is repeated in
// the next vertex.
void MeshBuffers::addVertex() {
  m_Positions.insert(m_Positions.end(), m_Position, m_Position + 3);
  m_Normals.insert(m_Normals.end(), m_Normal, m_Normal + 3);
  m_TexCoords.insert(m_TexCoords.end(), m_TexCoord, m_TexCoord + 3);
  ++m_VertexCount;
}

void MeshBuffers::addIndex(uint32_t index) { m_Indices.push_back(index); }

void MeshBuffers::upload() {
  // Size of one attribute block in bytes: three floats of 4 bytes per vertex. For 100 vertices a
  // block is 1200 bytes, the offsets are 0, 1200 and 2400, and the buffer holds 3600.
  const GLsizeiptrARB block = GLsizeiptrARB(m_VertexCount) * 12;
  m_PositionOffset = 0;
  m_NormalOffset = uintptr_t(block);
  m_TexCoordOffset = uintptr_t(2 * block);

  // Vertex buffer: positions, normals, texture coordinates, one block each.
  glGenBuffersARB(1, &m_VertexBuffer);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, m_VertexBuffer);
  // Only reserves the storage; the three blocks come from separate vectors and are copied in one
  // by one.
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

  // Kept apart because m_Indices is emptied below, while draw and drawCorners still need the
  // count.
  m_IndexCount = int32_t(m_Indices.size());
  m_Mode = m_PendingMode;
  // The staging data gives its memory back: the GL buffers hold the mesh now.
  std::vector<float>().swap(m_Positions);
  // Swapping with an empty temporary frees the memory, whereas clear() would keep the capacity.
  std::vector<float>().swap(m_Normals);
  std::vector<float>().swap(m_TexCoords);
  std::vector<uint32_t>().swap(m_Indices);
  m_NotUploaded = false;
}

void MeshBuffers::draw() const {
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, m_VertexBuffer);
  // While a buffer is bound, GL takes the pointer arguments as byte offsets into it; the null
  // index pointer further down means the start of the index buffer in the same way.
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
  // Left bound, the buffer would turn the client memory pointers of later drawing code into
  // offsets.
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

void MeshBuffers::drawCorners() {
  if (m_NotUploaded) return;
  if (m_CornerBuffer == 0) {
    // The uploaded vertices and indices, read back.
    std::vector<float> vertices(size_t(m_VertexCount) * 9);
    std::vector<uint32_t> indices(static_cast<size_t>(m_IndexCount));
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, m_VertexBuffer);
    glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, GLsizeiptrARB(vertices.size() * 4),
                          vertices.data());
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, m_IndexBuffer);
    glGetBufferSubDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0, GLsizeiptrARB(indices.size() * 4),
                          indices.data());
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);

    // Block b of the vertices holds attribute b of every vertex; corner k of a triangle
    // has 1 in component k of its corner coordinate.
    m_CornerCount = int32_t(indices.size() / 3 * 3);
    // Each corner takes 12 floats: four attributes of three. The corner count is rounded down to
    // whole triangles, so 8 indices would give 6 corners.
    const size_t n = size_t(m_CornerCount), block = size_t(m_VertexCount) * 3;
    std::vector<float> corners(n * 12);
    for (size_t c = 0; c < n; ++c) {
      // A vertex shared by triangles is copied for every corner that uses it, since it can be
      // corner 0 of one triangle and corner 2 of another.
      const size_t v = indices[c];
      for (int b = 0; b < 3; ++b)
        for (int a = 0; a < 3; ++a)
          corners[b * n * 3 + c * 3 + size_t(a)] = vertices[b * block + v * 3 + size_t(a)];
      // The vector starts as zeros, so one component is enough: corner 4, the second of the second
      // triangle, gets (0, 1, 0). Interpolated over the triangle, component k falls to 0 at the
      // edge opposite corner k.
      corners[9 * n + c * 3 + c % 3] = 1.0f;
    }
    glGenBuffersARB(1, &m_CornerBuffer);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, m_CornerBuffer);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(corners.size() * 4), corners.data(),
                    GL_STATIC_DRAW_ARB);
  }
  // In bytes, and worked out from the kept count because later calls skip the building above. Six
  // corners give blocks of 72 bytes at 0, 72, 144 and 216.
  const uintptr_t block = uintptr_t(m_CornerCount) * 12;
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, m_CornerBuffer);
  glVertexPointer(3, GL_FLOAT, 0, nullptr);
  glNormalPointer(GL_FLOAT, 0, reinterpret_cast<const void*>(block));
  glClientActiveTextureARB(GL_TEXTURE0_ARB);
  glTexCoordPointer(3, GL_FLOAT, 0, reinterpret_cast<const void*>(2 * block));
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  // The texture coordinate pointer and its enable switch belong to the selected unit, so the unit
  // is chosen before each pair.
  glClientActiveTextureARB(GL_TEXTURE2_ARB);
  glTexCoordPointer(3, GL_FLOAT, 0, reinterpret_cast<const void*>(3 * block));
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glDrawArrays(GL_TRIANGLES, 0, m_CornerCount);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  // Unit 2 is still selected here; unit 0 follows and stays selected for later code.
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glClientActiveTextureARB(GL_TEXTURE0_ARB);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}
