#include "app/commands/GltfFile.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/commands/FileBytes.h"
#include "app/commands/FileNames.h"
#include "vantor/Image/ImageFormat_PNG.h"

namespace {

// The bytes of `values`, as stored in the buffer.
template <class T>
std::string bytesOf(const std::vector<T>& values) {
  return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

// `text` padded with `pad` to a multiple of 4 bytes.
std::string padded(std::string text, char pad) {
  while (text.size() % 4 != 0) text += pad;
  return text;
}

// `name` as a relative URI: every byte but letters, digits and -._~ percent-encoded,
// which also keeps it a plain JSON string.
std::string uriOf(const std::string& name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri;
  for (const unsigned char c : name) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += char(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

std::string triple(const float v[3]) {
  return "[" + number(v[0]) + "," + number(v[1]) + "," + number(v[2]) + "]";
}

// The JSON of the model whose buffer holds positions, normals, uvs and indices in that
// order (each a multiple of 4 bytes), then in a .glb the PNG; `bufferUri` and
// `imageUri` name the files of a .gltf (empty for a .glb).
std::string gltfJson(const TexturedModel& model, size_t pngBytes, const std::string& bufferUri,
                     const std::string& imageUri, bool unlit) {
  const size_t vertices = model.positions.size() / 3;
  const size_t sizes[4] = {vertices * 12, vertices * 12, vertices * 8, model.indices.size() * 4};
  size_t offsets[5] = {0, 0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) offsets[i + 1] = offsets[i] + sizes[i];
  const size_t total = offsets[4] + (imageUri.empty() ? (pngBytes + 3) / 4 * 4 : 0);

  std::string views;
  const int targets[4] = {34962, 34962, 34962, 34963};
  for (int i = 0; i < 4; ++i) {
    views += std::string(i > 0 ? "," : "") +
             "{\"buffer\":0,\"byteOffset\":" + std::to_string(offsets[i]) +
             ",\"byteLength\":" + std::to_string(sizes[i]) +
             ",\"target\":" + std::to_string(targets[i]) + "}";
  }
  if (imageUri.empty()) {
    views += ",{\"buffer\":0,\"byteOffset\":" + std::to_string(offsets[4]) +
             ",\"byteLength\":" + std::to_string(pngBytes) + "}";
  }
  const std::string count = std::to_string(vertices);
  const std::string accessors =
      "{\"bufferView\":0,\"componentType\":5126,\"count\":" + count +
      ",\"type\":\"VEC3\",\"min\":" + triple(model.lo) + ",\"max\":" + triple(model.hi) +
      "},{\"bufferView\":1,\"componentType\":5126,\"count\":" + count +
      ",\"type\":\"VEC3\"},{\"bufferView\":2,\"componentType\":5126,\"count\":" + count +
      ",\"type\":\"VEC2\"},{\"bufferView\":3,\"componentType\":5125,\"count\":" +
      std::to_string(model.indices.size()) + ",\"type\":\"SCALAR\"}";
  const std::string image = imageUri.empty() ? "{\"bufferView\":4,\"mimeType\":\"image/png\"}"
                                             : "{\"uri\":\"" + imageUri + "\"}";
  const std::string buffer =
      "{\"byteLength\":" + std::to_string(total) +
      (bufferUri.empty() ? std::string() : ",\"uri\":\"" + bufferUri + "\"") + "}";
  return std::string("{\"asset\":{\"version\":\"2.0\",\"generator\":\"Quiltmap\"},") +
         (unlit ? "\"extensionsUsed\":[\"KHR_materials_unlit\"]," : "") +
         "\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0,\"name\":\"painted\"}],"
         "\"meshes\":[{\"name\":\"painted\",\"primitives\":[{\"attributes\":{\"POSITION\":0,"
         "\"NORMAL\":1,\"TEXCOORD_0\":2},\"indices\":3,\"material\":0}]}],"
         "\"materials\":[{\"name\":\"paint\",\"pbrMetallicRoughness\":{\"baseColorTexture\":"
         "{\"index\":0},\"metallicFactor\":0,\"roughnessFactor\":1}" +
         (unlit ? ",\"extensions\":{\"KHR_materials_unlit\":{}}" : "") +
         "}],\"textures\":[{\"sampler\":0,\"source\":0}],"
         "\"samplers\":[{\"magFilter\":9729,\"minFilter\":9987,\"wrapS\":33071,\"wrapT\":33071}],"
         "\"images\":[" +
         image + "],\"accessors\":[" + accessors + "],\"bufferViews\":[" + views +
         "],\"buffers\":[" + buffer + "]}";
}

void putU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
}

}  // namespace

void writeGltf(const char* fileName, const TexturedModel& model, bool binary, bool unlit) {
  const std::vector<uint8_t> png = Vantor::Image::encodePng(model.texture);
  const std::string geometry = bytesOf(model.positions) + bytesOf(model.normals) +
                               bytesOf(model.uvs) + bytesOf(model.indices);
  if (!binary) {
    const std::string base = withoutExtension(fileName);
    writeFileBytes((base + ".bin").c_str(), {geometry});
    writeFileBytes((base + ".png").c_str(), {std::string(png.begin(), png.end())});
    writeFileBytes(fileName, {gltfJson(model, png.size(), uriOf(baseName(base) + ".bin"),
                                       uriOf(baseName(base) + ".png"), unlit)});
    return;
  }
  // The .glb: header, the JSON chunk (padded with spaces), the binary chunk.
  const std::string json = padded(gltfJson(model, png.size(), "", "", unlit), ' ');
  const std::string bin = padded(geometry + std::string(png.begin(), png.end()), '\0');
  std::string header;
  putU32(header, 0x46546C67u);  // "glTF"
  putU32(header, 2);
  putU32(header, uint32_t(12 + 8 + json.size() + 8 + bin.size()));
  std::string jsonChunk, binChunk;
  putU32(jsonChunk, uint32_t(json.size()));
  putU32(jsonChunk, 0x4E4F534Au);  // "JSON"
  putU32(binChunk, uint32_t(bin.size()));
  putU32(binChunk, 0x004E4942u);  // "BIN"
  writeFileBytes(fileName, {header, jsonChunk, json, binChunk, bin});
}
