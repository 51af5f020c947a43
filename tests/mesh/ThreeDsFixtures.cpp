/*
 * Builds three small scenes in memory through lib3ds, saves each as a .3ds file and returns its
 * path with the point and triangle totals it must load with. The builders return heap objects that
 * belong to the caller until they are inserted into a Lib3dsFile; save then frees the file with
 * everything in it. Anything still needed from a mesh, such as its name for a node, must therefore
 * be read before save. Names go into fixed-size lib3ds buffers, so they must stay short.
 */
#include "ThreeDsFixtures.h"

#include <gtest/gtest.h>
#include <lib3ds/camera.h>
#include <lib3ds/file.h>
#include <lib3ds/light.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>
#include <lib3ds/tracks.h>

#include <cstdio>
#include <cstring>

namespace {

// Sets the mesh matrix to a translation by (x, y, z).
void translate(Lib3dsMesh* mesh, float x, float y, float z) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) mesh->matrix[i][j] = i == j ? 1.0f : 0.0f;
  }
  // lib3ds keeps the translation in the last row, so the first index is 3 and the second picks the
  // coordinate.
  mesh->matrix[3][0] = x;
  mesh->matrix[3][1] = y;
  mesh->matrix[3][2] = z;
}

// An n x n grid of quads in z = 0, two triangles each, with texels; the left half of
// the faces gets material `left`, the right half `right`, each half its own smoothing
// group.
Lib3dsMesh* plate(const char* name, int n, const char* left, const char* right) {
  Lib3dsMesh* mesh = lib3ds_mesh_new(name);
  // n quads need n + 1 points along a side. Point indices are 16-bit, so n may be at most 255 (256
  // * 256 points).
  const int side = n + 1;
  lib3ds_mesh_new_point_list(mesh, static_cast<Lib3dsDword>(side * side));
  lib3ds_mesh_new_texel_list(mesh, static_cast<Lib3dsDword>(side * side));
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      const int k = j * side + i;
      mesh->pointL[k].pos[0] = static_cast<float>(i);
      mesh->pointL[k].pos[1] = static_cast<float>(j) * 0.5f;
      // Heights cycle through 0, 0.1 and 0.2: i = 2, j = 1 gives 0.2.
      mesh->pointL[k].pos[2] = static_cast<float>((i * j) % 3) * 0.1f;
      // The cast forces float division; in integers every texel coordinate but the last would be
      // 0.
      mesh->texelL[k][0] = static_cast<float>(i) / n;
      mesh->texelL[k][1] = static_cast<float>(j) / n;
    }
  }
  lib3ds_mesh_new_face_list(mesh, static_cast<Lib3dsDword>(2 * n * n));
  int f = 0;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      // Quad corners: a, its right neighbour b, and c and d one row up. For n = 6, i = 1, j = 2
      // they are 15, 16, 22 and 23.
      const Lib3dsWord a = static_cast<Lib3dsWord>(j * side + i), b = a + 1,
                       c = static_cast<Lib3dsWord>(a + side), d = c + 1;
      // Both triangles share the diagonal a-d and run counterclockwise seen from +z.
      const Lib3dsWord corners[2][3] = {{a, b, d}, {a, d, c}};
      for (const auto& t : corners) {
        Lib3dsFace& face = mesh->faceL[f++];
        std::memcpy(face.points, t, sizeof t);
        face.flags = 7;
        // n / 2 rounds down: n = 3 puts one column (6 faces) left and two (12 faces) right. Groups
        // are bit masks, and 1 and 2 share no bit.
        face.smoothing = i < n / 2 ? 1u : 2u;
        std::strcpy(face.material, i < n / 2 ? left : right);
      }
    }
  }
  return mesh;
}

// A box of 8 corners and 12 faces, one smoothing group per side, one material.
Lib3dsMesh* box(const char* name, const char* material) {
  Lib3dsMesh* mesh = lib3ds_mesh_new(name);
  lib3ds_mesh_new_point_list(mesh, 8);
  for (int i = 0; i < 8; ++i) {
    // Bit a of the corner number picks the sign of coordinate a: corner 5 (binary 101) is (1.5,
    // -1.5, 1.5).
    for (int a = 0; a < 3; ++a) mesh->pointL[i].pos[a] = (i >> a) & 1 ? 1.5f : -1.5f;
  }
  // Each consecutive pair forms one side, wound to face outwards. The smoothing groups below rely
  // on this pairing.
  const Lib3dsWord faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6},
                                   {0, 1, 4}, {1, 5, 4}, {2, 6, 3}, {3, 6, 7},
                                   {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  lib3ds_mesh_new_face_list(mesh, 12);
  for (int f = 0; f < 12; ++f) {
    std::memcpy(mesh->faceL[f].points, faces[f], sizeof faces[f]);
    mesh->faceL[f].flags = 7;
    // Faces 0 and 1 get bit 0, faces 10 and 11 bit 5, so no two sides share a group.
    mesh->faceL[f].smoothing = 1u << (f / 2);
    std::strcpy(mesh->faceL[f].material, material);
  }
  return mesh;
}

// A tetrahedron without texels or material.
Lib3dsMesh* tetrahedron(const char* name) {
  Lib3dsMesh* mesh = lib3ds_mesh_new(name);
  lib3ds_mesh_new_point_list(mesh, 4);
  const float p[4][3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
  for (int i = 0; i < 4; ++i) std::memcpy(mesh->pointL[i].pos, p[i], sizeof p[i]);
  const Lib3dsWord faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
  lib3ds_mesh_new_face_list(mesh, 4);
  for (int f = 0; f < 4; ++f) {
    std::memcpy(mesh->faceL[f].points, faces[f], sizeof faces[f]);
    mesh->faceL[f].smoothing = 1;
  }
  return mesh;
}

// Uses one opaque colour for both ambient and diffuse. With a null texture the texture map keeps
// the state lib3ds_material_new gave it.
Lib3dsMaterial* material(const char* name, float r, float g, float b, const char* texture) {
  Lib3dsMaterial* m = lib3ds_material_new();
  std::strcpy(m->name, name);
  const float colour[4] = {r, g, b, 1};
  std::memcpy(m->ambient, colour, sizeof colour);
  std::memcpy(m->diffuse, colour, sizeof colour);
  m->shininess = 0.25f;
  if (texture != nullptr) {
    std::strcpy(m->texture1_map.name, texture);
    m->texture1_map.percent = 1.0f;
  }
  return m;
}

// An object node for the mesh with one position key.
void addNode(Lib3dsFile* file, const char* meshName, Lib3dsWord id) {
  Lib3dsNode* node = lib3ds_node_new_object();
  node->node_id = id;
  node->parent_id = LIB3DS_NO_PARENT;
  // Nodes refer to meshes by name, so this must match the mesh's name exactly.
  std::strcpy(node->name, meshName);
  Lib3dsLin3Key* key = lib3ds_lin3_key_new();
  key->tcb.frame = 0;
  // The key moves the node along x by its id, which gives each node a different position.
  key->value[0] = static_cast<float>(id);
  lib3ds_lin3_track_insert(&node->data.object.pos_track, key);
  lib3ds_file_insert_node(file, node);
}

// Takes ownership of the file. The check is an EXPECT, so a failed write still reaches the free.
void save(Lib3dsFile* file, const std::string& path) {
  EXPECT_TRUE(lib3ds_file_save(file, path.c_str())) << path;
  lib3ds_file_free(file);
}

}  // namespace

std::vector<ThreeDsFixture> writeThreeDsFixtures(const std::string& dir) {
  std::vector<ThreeDsFixture> fixtures;

  // A scene: three meshes, two materials, a camera, a light and a node per mesh.
  {
    Lib3dsFile* file = lib3ds_file_new();
    lib3ds_file_insert_material(file, material("red", 1, 0, 0, "bricks.tga"));
    lib3ds_file_insert_material(file, material("blue", 0, 0, 1, nullptr));
    Lib3dsMesh* meshes[3] = {plate("floor", 6, "red", "blue"), box("crate", "blue"),
                             tetrahedron("spike")};
    translate(meshes[0], 0, 0, -1);
    translate(meshes[1], 2, 1, 0);
    translate(meshes[2], -3, 0, 0);
    for (Lib3dsMesh* m : meshes) lib3ds_file_insert_mesh(file, m);
    Lib3dsCamera* camera = lib3ds_camera_new("view");
    camera->position[2] = 10;
    camera->fov = 45;
    lib3ds_file_insert_camera(file, camera);
    Lib3dsLight* light = lib3ds_light_new("sun");
    light->color[0] = light->color[1] = light->color[2] = 1;
    light->position[1] = 20;
    lib3ds_file_insert_light(file, light);
    for (Lib3dsWord id = 0; id < 3; ++id) addNode(file, meshes[id]->name, id);
    save(file, dir + "scene.3ds");
    // The 6 x 6 plate has 7 * 7 = 49 points and 2 * 36 = 72 faces; with box and tetrahedron that
    // makes 61 and 88.
    fixtures.push_back({dir + "scene.3ds", 49 + 8 + 4, 72 + 12 + 4});
  }
  // One textured box.
  {
    // ThreeDsMutationTest takes this fixture by index 1, so it must stay second.
    Lib3dsFile* file = lib3ds_file_new();
    lib3ds_file_insert_material(file, material("wood", 0.6f, 0.4f, 0.2f, "wood.tga"));
    Lib3dsMesh* mesh = box("box", "wood");
    translate(mesh, 0.5f, 0, 0);
    lib3ds_file_insert_mesh(file, mesh);
    save(file, dir + "box.3ds");
    fixtures.push_back({dir + "box.3ds", 8, 12});
  }
  // Two textured plates, one material each half.
  {
    Lib3dsFile* file = lib3ds_file_new();
    lib3ds_file_insert_material(file, material("grass", 0, 1, 0, "grass.tga"));
    lib3ds_file_insert_material(file, material("sand", 1, 1, 0, nullptr));
    Lib3dsMesh* a = plate("north", 4, "grass", "sand");
    // The materials swap sides here, so both meshes use both of them, and the odd n splits the
    // faces unevenly.
    Lib3dsMesh* b = plate("south", 3, "sand", "grass");
    translate(a, 0, 5, 0);
    translate(b, 0, -5, 0);
    lib3ds_file_insert_mesh(file, a);
    lib3ds_file_insert_mesh(file, b);
    save(file, dir + "plates.3ds");
    fixtures.push_back({dir + "plates.3ds", 25 + 16, 32 + 18});
  }
  return fixtures;
}
