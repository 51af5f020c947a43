#include "app/commands/ObjFile.h"

#include <cstdio>
#include <string>

#include "app/commands/FileBytes.h"
#include "app/commands/FileNames.h"
#include "vantor/Image/ImageFormat_PNG.h"

void writeObj(const char* fileName, const TexturedModel& model) {
  const std::string base = withoutExtension(fileName);
  const std::string name = baseName(base);
  const std::vector<uint8_t> png = Vantor::Image::encodePng(model.texture);
  writeFileBytes((base + ".png").c_str(), {std::string(png.begin(), png.end())});
  writeFileBytes((base + ".mtl").c_str(),
                 {"# painted with Quiltmap\nnewmtl paint\nKa 0 0 0\nKd 1 1 1\nKs 0 0 0\nillum 1\n"
                  "map_Kd " +
                  name + ".png\n"});

  std::string text = "# painted with Quiltmap\nmtllib " + name + ".mtl\no painted\n";
  text.reserve(model.positions.size() * 40);
  char line[128];
  const size_t vertices = model.positions.size() / 3;
  for (size_t v = 0; v < vertices; ++v) {
    const float* p = &model.positions[3 * v];
    std::snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", p[0], p[1], p[2]);
    text += line;
  }
  for (size_t v = 0; v < vertices; ++v) {
    const float* t = &model.uvs[2 * v];
    std::snprintf(line, sizeof line, "vt %.9g %.9g\n", t[0], 1.0 - double(t[1]));
    text += line;
  }
  for (size_t v = 0; v < vertices; ++v) {
    const float* n = &model.normals[3 * v];
    std::snprintf(line, sizeof line, "vn %.9g %.9g %.9g\n", n[0], n[1], n[2]);
    text += line;
  }
  text += "usemtl paint\n";
  for (size_t i = 0; i + 2 < model.indices.size(); i += 3) {
    const uint32_t a = model.indices[i] + 1, b = model.indices[i + 1] + 1,
                   c = model.indices[i + 2] + 1;
    std::snprintf(line, sizeof line, "f %u/%u/%u %u/%u/%u %u/%u/%u\n", a, a, a, b, b, b, c, c, c);
    text += line;
  }
  writeFileBytes(fileName, {text});
}
