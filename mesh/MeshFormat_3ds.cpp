/*
 * Loads a .3ds file through lib3ds from memory instead of from disk. load reads the whole file,
 * has ThreeDsCheck test the bytes, and then gives the same bytes to readWithLib3ds, where
 * MemoryInput serves them through lib3ds's callbacks. The meshes of the file are joined into one
 * vertex array and one triangle array, with a running point offset and triangle number. Materials
 * are numbered across all meshes by name.
 */
#include "mesh/MeshFormat_3ds.h"

#include <lib3ds/file.h>
#include <lib3ds/io.h>
#include <lib3ds/mesh.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mesh/ThreeDsCheck.h"
#include "vantor/Errors/Errors.h"

namespace {

struct FileDeleter {
  void operator()(Lib3dsFile* file) const { lib3ds_file_free(file); }
};
struct IoDeleter {
  void operator()(Lib3dsIo* io) const { lib3ds_io_free(io); }
};

// The file's bytes as lib3ds's input.
struct MemoryInput {
  // Borrowed: the vector must outlive the input.
  const std::vector<unsigned char>* bytes;
  long at;

  static Lib3dsBool error(void*) { return LIB3DS_FALSE; }
  static long seek(void* self, long offset, Lib3dsIoSeek origin) {
    MemoryInput& in = *static_cast<MemoryInput*>(self);
    const long base = origin == LIB3DS_SEEK_SET   ? 0
                      : origin == LIB3DS_SEEK_CUR ? in.at
                                                  : static_cast<long>(in.bytes->size());
    // Refuses a position before the start and leaves `at` unchanged. A position past the end is
    // accepted; read then returns 0.
    if (offset < -base) return -1;
    in.at = base + offset;
    return 0;
  }
  static long tell(void* self) { return static_cast<MemoryInput*>(self)->at; }
  static size_t read(void* self, void* buffer, size_t size) {
    MemoryInput& in = *static_cast<MemoryInput*>(self);
    const size_t at = static_cast<size_t>(in.at), end = in.bytes->size();
    // Cuts the request at the end of the bytes: 20 bytes asked for at position 90 of 100 give 10.
    const size_t n = at < end ? std::min(size, end - at) : 0;
    if (n > 0) std::memcpy(buffer, in.bytes->data() + at, n);
    in.at += static_cast<long>(n);
    return n;
  }
  static size_t write(void*, const void*, size_t) { return 0; }
};

std::vector<unsigned char> readWholeFile(const char* path) {
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file(std::fopen(path, "rb"));
  if (file == nullptr) {
    Vantor::Errors::fatal("[Mesh::load3DS] Cannot open file %s (%s)", path, std::strerror(errno));
  }
  std::vector<unsigned char> bytes;
  unsigned char buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  // fread returns 0 at the end of the file and on an error alike; without this test a half-read
  // file would pass as a whole one.
  if (std::ferror(file.get())) {
    Vantor::Errors::fatal("[Mesh::load3DS] Cannot open file %s (%s)", path, std::strerror(errno));
  }
  return bytes;
}

// lib3ds's reading of the checked bytes, into the two empty arrays.
void readWithLib3ds(const std::vector<unsigned char>& bytes, const char* path,
                    Vantor::Memory::Array<MeshVertex>& vertices,
                    Vantor::Memory::Array<MeshTriangle>& triangles, MeshMaterials& materials) {
  // Declared before `io`, which holds its address, and so destroyed after it.
  MemoryInput input{&bytes, 0};
  std::unique_ptr<Lib3dsIo, IoDeleter> io(lib3ds_io_new(&input, MemoryInput::error,
                                                        MemoryInput::seek, MemoryInput::tell,
                                                        MemoryInput::read, MemoryInput::write));
  std::unique_ptr<Lib3dsFile, FileDeleter> file(lib3ds_file_new());
  if (io == nullptr || file == nullptr || !lib3ds_file_read(file.get(), io.get())) {
    Vantor::Errors::fatal("[Mesh::load3DS] Cannot open file %s (lib3ds refused it)", path);
  }

  // Count points and faces of all meshes (their indices are checked).
  uint64_t points = 0, faces = 0;
  for (Lib3dsMesh* m = file->meshes; m != nullptr; m = m->next) {
    points += m->points;
    faces += m->faces;
  }
  // The sums are 64-bit so that they cannot wrap before this test; the arrays and the indices
  // below use int32_t.
  if (points > INT32_MAX || faces > INT32_MAX) {
    Vantor::Errors::fatal("[Mesh::load3DS] too many points or faces in file %s", path);
  }
  if (faces == 0) Vantor::Errors::fatal("[Mesh::load3DS] no triangle in file %s", path);

  vertices.allocate(static_cast<int32_t>(points));
  triangles.allocate(static_cast<int32_t>(faces));
  // A point that no face uses keeps the default normal, and one without a texel the default uv.
  vertices.fill(MeshVertex{});

  // Materials by the names the faces give, in the order first met.
  std::map<std::string, uint32_t> materialIndex;
  materials.ofTriangle.assign(size_t(faces), 0);
  int32_t offset = 0, t = 0;
  for (Lib3dsMesh* m = file->meshes; m != nullptr; m = m->next) {
    if (m->texels > 0 && m->texelL != nullptr) materials.hasTexCoords = true;
    // Triangles, with the corner normals given to the vertices they reference.
    std::unique_ptr<Lib3dsVector[]> normals;
    if (m->faces > 0) {
      normals.reset(new Lib3dsVector[size_t{3} * m->faces]);
      lib3ds_mesh_calculate_normals(m, normals.get());
    }
    // f starts again for each mesh, while t runs on through all of them.
    for (Lib3dsDword f = 0; f < m->faces; ++f, ++t) {
      // strnlen stops at the size of the field, in case a name fills it without a closing zero.
      const std::string name(m->faceL[f].material,
                             strnlen(m->faceL[f].material, sizeof m->faceL[f].material));
      // emplace leaves a known name as it is and returns its entry; a new one gets the next
      // number. Faces naming "red", "blue", "red" get 0, 1, 0.
      const auto found = materialIndex.emplace(name, uint32_t(materialIndex.size()));
      materials.ofTriangle[size_t(t)] = found.first->second;
      for (int c = 0; c < 3; ++c) {
        // Face indices count from the mesh's own first point: after a mesh of 8 points, index 2 of
        // the next one becomes vertex 10.
        const int32_t v = offset + m->faceL[f].points[c];
        triangles[t].v[c] = static_cast<uint32_t>(v);
        // lib3ds gives one normal per corner, but a vertex holds one in all, so a shared point
        // keeps that of the last corner written.
        for (int a = 0; a < 3; ++a) vertices[v].normal[a] = normals[size_t{3} * f + c][a];
      }
    }
    // Positions and texture coordinates.
    for (Lib3dsDword k = 0; k < m->points; ++k) {
      MeshVertex& v = vertices[offset + static_cast<int32_t>(k)];
      for (int a = 0; a < 3; ++a) v.position[a] = m->pointL[k].pos[a];
      // A mesh may have fewer texels than points.
      if (k < m->texels && m->texelL != nullptr) {
        v.uv[0] = m->texelL[k][0];
        v.uv[1] = m->texelL[k][1];
      }
    }
    // Moved on only now, as both loops above need the offset of this mesh.
    offset += static_cast<int32_t>(m->points);
  }
  // One unnamed material, or more than the answer carries, is one surface.
  materials.names.resize(materialIndex.size());
  // The map is sorted by name; the stored number puts each name back in first-met order.
  for (const auto& entry : materialIndex) materials.names[entry.second] = entry.first;
  const bool one = materialIndex.size() == 1 && materialIndex.begin()->first.empty();
  if (one || materialIndex.size() > MeshMaterials::kMaxMaterials) {
    // Both are emptied together: Mesh::triangleMaterial answers 0 for every triangle when
    // ofTriangle is empty.
    materials.names.clear();
    materials.ofTriangle.clear();
  }
}

}  // namespace

void MeshFormat_3ds::load(const char* path, Vantor::Memory::Array<MeshVertex>& vertices,
                          Vantor::Memory::Array<MeshTriangle>& triangles,
                          MeshMaterials& materials) {
  const std::vector<unsigned char> bytes = readWholeFile(path);
  // Has to come before lib3ds sees the bytes: the reading above uses the face indices without
  // testing them again. As the file is read just once, the bytes checked are the bytes parsed.
  ThreeDsCheck::check(bytes.data(), bytes.size(), path);
  readWithLib3ds(bytes, path, vertices, triangles, materials);
}
