/*
 * Chooses a mesh reader from the file name and runs it. meshFileFormat maps the lower-case
 * extension to a format, and readMeshFile takes that format to call the matching loader, which
 * fills the caller's arrays or throws.
 */
#include "mesh/MeshFiles.h"

#include <cctype>
#include <cstdio>
#include <memory>

#include "mesh/MeshFormat_3ds.h"
#include "mesh/MeshFormat_assimp.h"
#include "mesh/MeshFormat_mesh.h"
#include "vantor/Errors/Errors.h"

std::string lowerCaseExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "v1.2/model" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot + 1);
  // tolower is undefined for negative values other than EOF, which a plain char above 127 can be.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

bool meshFileFormat(const std::string& path, MeshFileFormat& format) {
  const std::string extension = lowerCaseExtension(path);
  if (extension == "3ds") {
    format = MeshFileFormat::ThreeDs;
  } else if (extension == "mesh") {
    format = MeshFileFormat::Mesh;
  } else if (MeshFormat_assimp::readsExtension(extension)) {
    format = MeshFileFormat::Assimp;
  } else {
    // `format` is left unset here, so callers must test the result first.
    return false;
  }
  return true;
}

void readMeshFile(MeshFileFormat format, const char* path,
                  Vantor::Memory::Array<MeshVertex>& vertices,
                  Vantor::Memory::Array<MeshTriangle>& triangles, MeshMaterials& materials) {
  switch (format) {
    case MeshFileFormat::ThreeDs:
      MeshFormat_3ds::load(path, vertices, triangles, materials);
      return;
    case MeshFileFormat::Assimp:
      MeshFormat_assimp::load(path, vertices, triangles, materials);
      return;
    case MeshFileFormat::Mesh: break;
  }
  // The pointer closes the file on return and also when the loader throws.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), &std::fclose);
  if (file == nullptr) Vantor::Errors::fatal("[Mesh::loadMesh] Cannot load %s", path);
  MeshFormat_mesh::load(file.get(), path, vertices, triangles, materials);
}
