/*
 * Writes the model as text in three steps: a PNG per part, the .mtl that refers to the images, and
 * last the .obj that refers to the .mtl. A failure throws before the files that depend on the
 * missing one are replaced.
 */
#include "app/commands/ObjFile.h"

#include <cstdio>
#include <string>

#include "app/commands/FileBytes.h"
#include "app/commands/FileNames.h"
#include "vantor/Image/ImageFormat_PNG.h"

void writeObj(const char* fileName, const TexturedModel& model) {
  const std::string base = withoutExtension(fileName);
  const std::string name = baseName(base);
  // One material per part, each with its texture.
  std::string mtl = "# painted with Quiltmap\n";
  std::vector<std::string> materials;
  for (const TexturedModel::Part& part : model.parts) {
    const std::string image = bakedFileName(base + ".png", part.material);
    const std::vector<uint8_t> png = Vantor::Image::encodePng(part.texture);
    writeFileBytes(image.c_str(), {std::string(png.begin(), png.end())});
    materials.push_back(part.material.empty() ? "paint" : part.material);
    mtl += "newmtl " + materials.back() + "\nKa 0 0 0\nKd 1 1 1\nKs 0 0 0\nillum 1\nmap_Kd " +
           baseName(image) + "\n";
  }
  writeFileBytes((base + ".mtl").c_str(), {mtl});

  std::string text = "# painted with Quiltmap\nmtllib " + name + ".mtl\no painted\n";
  text.reserve(model.positions.size() * 40);
  // The longest face line, with nine ten-digit numbers, needs 101 characters and the terminator.
  char line[128];
  const size_t vertices = model.positions.size() / 3;
  for (size_t v = 0; v < vertices; ++v) {
    const float* p = &model.positions[3 * v];
    std::snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", p[0], p[1], p[2]);
    text += line;
  }
  for (size_t v = 0; v < vertices; ++v) {
    const float* t = &model.uvs[2 * v];
    // The model's v runs down the image and OBJ's runs up, so 0.25 is written as 0.75.
    std::snprintf(line, sizeof line, "vt %.9g %.9g\n", t[0], 1.0 - double(t[1]));
    text += line;
  }
  for (size_t v = 0; v < vertices; ++v) {
    const float* n = &model.normals[3 * v];
    std::snprintf(line, sizeof line, "vn %.9g %.9g %.9g\n", n[0], n[1], n[2]);
    text += line;
  }
  for (size_t p = 0; p < model.parts.size(); ++p) {
    const std::vector<uint32_t>& indices = model.parts[p].indices;
    text += "usemtl " + materials[p] + "\n";
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
      // OBJ counts from 1, so index 0 becomes 1. One number serves for position, uv and normal
      // because the three lists above have an entry per vertex in the same order.
      const uint32_t a = indices[i] + 1, b = indices[i + 1] + 1, c = indices[i + 2] + 1;
      std::snprintf(line, sizeof line, "f %u/%u/%u %u/%u/%u %u/%u/%u\n", a, a, a, b, b, b, c, c, c);
      text += line;
    }
  }
  writeFileBytes(fileName, {text});
}
