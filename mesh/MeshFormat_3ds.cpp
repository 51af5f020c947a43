#include "mesh/MeshFormat_3ds.h"

#include <lib3ds/file.h>
#include <lib3ds/mesh.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "vantor/Errors/Errors.h"

namespace {

struct FileDeleter {
  void operator()(Lib3dsFile* file) const { lib3ds_file_free(file); }
};

}  // namespace

void MeshFormat_3ds::load(const char* path, Vantor::Memory::Array<MeshVertex>& vertices,
                          Vantor::Memory::Array<MeshTriangle>& triangles) {
  std::unique_ptr<Lib3dsFile, FileDeleter> file(lib3ds_file_load(path));
  if (file == nullptr) Vantor::Errors::fatal("[Mesh::load3DS] Cannot open file %s", path);

  // Count points and faces of all meshes; check every face before lib3ds reads
  // points through it for the normals.
  uint64_t points = 0, faces = 0;
  for (Lib3dsMesh* m = file->meshes; m != nullptr; m = m->next) {
    for (Lib3dsDword f = 0; f < m->faces; ++f) {
      for (int c = 0; c < 3; ++c) {
        if (m->faceL[f].points[c] >= m->points) {
          Vantor::Errors::fatal(
              "[Mesh::load3DS] face %u of mesh '%.64s' references point %u of %u in file %s", f,
              m->name, m->faceL[f].points[c], m->points, path);
        }
      }
    }
    points += m->points;
    faces += m->faces;
  }
  if (points > INT32_MAX || faces > INT32_MAX) {
    Vantor::Errors::fatal("[Mesh::load3DS] too many points or faces in file %s", path);
  }
  if (faces == 0) Vantor::Errors::fatal("[Mesh::load3DS] no triangle in file %s", path);

  vertices.allocate(static_cast<int32_t>(points));
  triangles.allocate(static_cast<int32_t>(faces));
  vertices.fill(MeshVertex{});

  int32_t offset = 0, t = 0;
  for (Lib3dsMesh* m = file->meshes; m != nullptr; m = m->next) {
    // Triangles, with the corner normals given to the vertices they reference.
    std::unique_ptr<Lib3dsVector[]> normals;
    if (m->faces > 0) {
      normals.reset(new Lib3dsVector[size_t{3} * m->faces]);
      lib3ds_mesh_calculate_normals(m, normals.get());
    }
    for (Lib3dsDword f = 0; f < m->faces; ++f, ++t) {
      for (int c = 0; c < 3; ++c) {
        const int32_t v = offset + m->faceL[f].points[c];
        triangles[t].v[c] = static_cast<uint32_t>(v);
        for (int a = 0; a < 3; ++a) vertices[v].normal[a] = normals[size_t{3} * f + c][a];
      }
    }
    // Positions and texture coordinates.
    for (Lib3dsDword k = 0; k < m->points; ++k) {
      MeshVertex& v = vertices[offset + static_cast<int32_t>(k)];
      for (int a = 0; a < 3; ++a) v.position[a] = m->pointL[k].pos[a];
      if (k < m->texels && m->texelL != nullptr) {
        v.uv[0] = m->texelL[k][0];
        v.uv[1] = m->texelL[k][1];
      }
    }
    offset += static_cast<int32_t>(m->points);
  }
  std::fprintf(stderr, " (%d points, %d triangles) ", static_cast<int>(points),
               static_cast<int>(faces));
}
