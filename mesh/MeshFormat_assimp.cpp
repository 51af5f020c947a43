#include "mesh/MeshFormat_assimp.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <sys/stat.h>

#include <assimp/Importer.hpp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mesh/GltfCheck.h"
#include "mesh/MeshFiles.h"
#include "mesh/PlyHeaderCheck.h"
#include "vantor/Errors/Errors.h"

namespace {

// One mesh of the scene as a node places it.
struct Placement {
  const aiMesh* mesh;
  aiMatrix4x4 transform;
};

// Every mesh reference of the node tree with the product of the transforms from the
// root down to its node, walked without recursion so that a deep tree cannot
// exhaust the stack.
std::vector<Placement> placements(const aiScene& scene) {
  std::vector<Placement> out;
  std::vector<std::pair<const aiNode*, aiMatrix4x4>> pending;
  if (scene.mRootNode != nullptr) pending.emplace_back(scene.mRootNode, aiMatrix4x4());
  while (!pending.empty()) {
    const auto [node, parent] = pending.back();
    pending.pop_back();
    const aiMatrix4x4 transform = parent * node->mTransformation;
    for (unsigned m = 0; m < node->mNumMeshes; ++m) {
      out.push_back({scene.mMeshes[node->mMeshes[m]], transform});
    }
    for (unsigned c = 0; c < node->mNumChildren; ++c) {
      pending.emplace_back(node->mChildren[c], transform);
    }
  }
  return out;
}

// The checks of the formats whose readers in the library trust their headers: a file
// that starts as PLY passes PlyHeaderCheck, a .gltf or .glb file GltfCheck.
void checkBeforeReading(const char* path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), &std::fclose);
  if (file == nullptr) return;  // the library says why it cannot read it
  struct stat info {};
  if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) return;
  std::vector<unsigned char> head(PlyHeaderCheck::kLargestHeader);
  head.resize(std::fread(head.data(), 1, head.size(), file.get()));
  if (head.size() >= 3 && head[0] == 'p' && head[1] == 'l' && head[2] == 'y') {
    PlyHeaderCheck::check(head.data(), head.size(), uint64_t(info.st_size), path);
  }
  const std::string extension = lowerCaseExtension(path);
  if (extension == "gltf" || extension == "glb") {
    // A .gltf is JSON throughout; of a glb only the header and the JSON chunk are read.
    const bool glb = head.size() >= 20 && std::memcmp(head.data(), "glTF", 4) == 0;
    const uint64_t size = uint64_t(info.st_size);
    std::vector<unsigned char> bytes(glb ? GltfCheck::glbCheckedBytes(head.data(), size) : size);
    std::rewind(file.get());
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    GltfCheck::check(bytes.data(), bytes.size(), size, path);
  }
}

}  // namespace

bool MeshFormat_assimp::readsExtension(const std::string& extension) {
  return !extension.empty() && Assimp::Importer().IsExtensionSupported("." + extension);
}

void MeshFormat_assimp::load(const char* path, Vantor::Memory::Array<MeshVertex>& vertices,
                             Vantor::Memory::Array<MeshTriangle>& triangles,
                             MeshMaterials& materials) {
  checkBeforeReading(path);
  // Triangles only: points and lines are dropped by the primitive sort.
  Assimp::Importer importer;
  importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE,
                              aiPrimitiveType_POINT | aiPrimitiveType_LINE);
  const aiScene* scene = importer.ReadFile(
      path, aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_SortByPType |
                aiProcess_GenSmoothNormals | aiProcess_ValidateDataStructure);
  if (scene == nullptr) {
    Vantor::Errors::fatal("[Mesh::loadAssimp] Cannot read %s: %s", path, importer.GetErrorString());
  }

  // Totals over every placed mesh; the arrays count in 32 bits.
  const std::vector<Placement> placed = placements(*scene);
  size_t pointCount = 0, faceCount = 0;
  for (const Placement& p : placed) {
    pointCount += p.mesh->mNumVertices;
    for (unsigned f = 0; f < p.mesh->mNumFaces; ++f) {
      if (p.mesh->mFaces[f].mNumIndices == 3) ++faceCount;
    }
  }
  if (faceCount == 0) Vantor::Errors::fatal("[Mesh::loadAssimp] %s holds no triangles", path);
  if (pointCount > INT32_MAX || faceCount > INT32_MAX) {
    Vantor::Errors::fatal("[Mesh::loadAssimp] %s has too many points or triangles", path);
  }
  vertices.allocate(static_cast<int32_t>(pointCount));
  triangles.allocate(static_cast<int32_t>(faceCount));

  // The materials by name (a nameless one by its number), when the scene has several or
  // a named one.
  for (unsigned i = 0; i < scene->mNumMaterials && i < MeshMaterials::kMaxMaterials; ++i) {
    aiString name;
    std::string text = scene->mMaterials[i]->Get(AI_MATKEY_NAME, name) == AI_SUCCESS
                           ? std::string(name.C_Str())
                           : std::string();
    if (text.empty()) text = "material" + std::to_string(i);
    materials.names.push_back(text.substr(0, MeshMaterials::kMaxName));
  }
  const bool several =
      scene->mNumMaterials > 1 && scene->mNumMaterials <= MeshMaterials::kMaxMaterials;
  if (!several) materials.names.clear();
  if (several) materials.ofTriangle.reserve(faceCount);

  // Positions by the node transform, normals by its inverse transpose.
  int32_t v = 0, t = 0;
  for (const Placement& p : placed) {
    const aiMesh& mesh = *p.mesh;
    if (mesh.HasTextureCoords(0)) materials.hasTexCoords = true;
    aiMatrix3x3 normalTransform(p.transform);
    normalTransform.Inverse().Transpose();
    const int32_t first = v;
    for (unsigned k = 0; k < mesh.mNumVertices; ++k, ++v) {
      MeshVertex& out = vertices[v];
      const aiVector3D position = p.transform * mesh.mVertices[k];
      aiVector3D normal = mesh.HasNormals() ? normalTransform * mesh.mNormals[k] : aiVector3D();
      if (normal.SquareLength() > 0) normal.Normalize();
      const aiVector3D uv = mesh.HasTextureCoords(0) ? mesh.mTextureCoords[0][k] : aiVector3D();
      for (int a = 0; a < 3; ++a) {
        out.position[a] = position[a];
        out.normal[a] = normal[a];
      }
      out.uv[0] = uv.x;
      out.uv[1] = uv.y;
    }
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      const aiFace& face = mesh.mFaces[f];
      if (face.mNumIndices != 3) continue;
      for (int c = 0; c < 3; ++c) triangles[t].v[c] = uint32_t(first) + face.mIndices[c];
      if (several) materials.ofTriangle.push_back(mesh.mMaterialIndex);
      ++t;
    }
  }
}
