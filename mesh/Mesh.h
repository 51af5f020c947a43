#pragma once
// The triangle mesh that the user paints on, as CPU arrays: loaded from a .3ds file
// (normalised into the unit cube) or a .mesh file (used as stored). The GPU copy is
// made from meshStreams() (mesh/MeshStreams.h); the octree build takes polygonList().

#include <cstdint>
#include <string>
#include <vector>

#include "mesh/MeshBuffers.h"
#include "mesh/MeshReader.h"
#include "mesh/MeshRecords.h"
#include "octree/CPolygon.h"
#include "vantor/Memory/Array.h"
#include "vantor/Memory/Pointer.h"

// The face normal (p1 - p0) x (p2 - p0) made unit by CVertex::unit, or the vector as
// it is when it is too short to be normalised (CVertex::unit's "[ERROR] " line on
// standard error tells about it).
CVertex faceNormal(const CVertex& p0, const CVertex& p1, const CVertex& p2);

class Mesh {
 public:
  // Loads `path` by the extension of its file name, the text after the last '.' in
  // any case: "3ds" goes to the .3ds reader (and is normalised so that its bounding
  // box is centred on (0.5, 0.5, 0.5) with largest side 1), "mesh" to the .mesh
  // reader, the other extensions of the Open Asset Import Library (obj, ply, stl, gltf,
  // glb, off, ...) to MeshFormat_assimp (normalised as .3ds is); anything else fails
  // with "[Mesh::Mesh] unknow mesh format (<path>)". Writes "Loading
  // mesh <path> ... " and "done.\n" on standard error. Every failure of the readers is a
  // Vantor::Errors::Fatal naming the file; a mesh without triangles fails as well.
  // Every reader runs in the reader process of `reader` (MeshReader), which also
  // turns a reader that crashes, hangs or answers wrongly into a fatal error.
  explicit Mesh(const std::string& path, const MeshReader& reader = MeshReader());
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  // Rotation centre for the view: (0.5, 0.5, 0.5) for every mesh. Three floats.
  const float* centre() const { return m_Centre; }
  // The model's own coordinates of unit-cube point `p` (as loaded, before the
  // normalisation into the cube): p modelScale() + modelOffset() per axis. The scale
  // is uniform, so normals keep their direction.
  double modelScale() const { return m_ModelScale; }
  const double* modelOffset() const { return m_ModelOffset; }

  int32_t vertexCount() const { return m_Vertices.size(); }
  // Vertex i; an index outside the array is the checked array's fatal error.
  const MeshVertex& vertex(int32_t i) const { return m_Vertices[i]; }
  const Vantor::Memory::Array<MeshVertex>& vertices() const { return m_Vertices; }
  int32_t triangleCount() const { return m_Triangles.size(); }
  const MeshTriangle& triangle(int32_t i) const { return m_Triangles[i]; }
  const Vantor::Memory::Array<MeshTriangle>& triangles() const { return m_Triangles; }
  // Whether the file gave texture coordinates (the vertices' uv), and its materials:
  // their names (none: one surface) and the material of triangle i (0 without any).
  bool hasTexCoords() const { return m_Materials.hasTexCoords; }
  const std::vector<std::string>& materialNames() const { return m_Materials.names; }
  uint32_t triangleMaterial(int32_t i) const {
    return m_Materials.ofTriangle.empty() ? 0 : m_Materials.ofTriangle.at(size_t(i));
  }

  // One triangle polygon per triangle, in triangle order, corners in corner order.
  // With smoothNormals each corner carries its vertex normal; otherwise every corner
  // carries the face normal (p1 - p0) x (p2 - p0) made unit by CVertex::unit, or the
  // vector as it is when it is too short to be normalised (a "[ERROR] " line on
  // standard error tells about it).
  std::vector<CPolygon> polygonList(bool smoothNormals) const;

  // Makes the GPU copy (replacing an earlier one): with smoothNormals the mesh
  // vertices with their normals, otherwise three vertices per triangle with its face
  // normal; every texture coordinate is the position. Loading stays apart from this
  // so that the readers work without a GL context. Needs a GL context and the
  // extension loader.
  void uploadBuffers(bool smoothNormals);

  // Draws the GPU copy as indexed triangles; the caller sets the GL state and the
  // transforms. Throws "Invalid pointer !" before uploadBuffers.
  void draw() const { m_Buffers->draw(); }
  // The same triangles with their corners apart and the corner coordinates on texture
  // unit 2 (MeshBuffers::drawCorners), for the wireframe drawn with the surface.
  void drawCorners() const { m_Buffers->drawCorners(); }

 private:
  // Throws "[Mesh::Mesh] <path>: point <i> is not finite (...)" for the first point
  // with a coordinate that is no number; when the model is to be scaled into the cube,
  // "[Mesh::Mesh] <path>: point <i> at (...) lies <gap> from the others along <axis>
  // ..." when more than 99% of its points lie within 1/1000 of its box along an axis.
  void checkPositions(const std::string& path, bool scaledToCube) const;
  // Bounding box of the positions; with scaleToCube the box is moved and scaled into
  // the unit cube (a box of zero extent is only moved). Sets the centre.
  void normalise(bool scaleToCube);

  float m_Centre[3] = {0.5f, 0.5f, 0.5f};
  double m_ModelScale = 1.0;
  double m_ModelOffset[3] = {0.0, 0.0, 0.0};
  Vantor::Memory::Array<MeshVertex> m_Vertices;
  Vantor::Memory::Array<MeshTriangle> m_Triangles;
  MeshMaterials m_Materials;
  Vantor::Memory::Pointer<MeshBuffers> m_Buffers;
};
