/*
 * Turns a textured model into glTF by building the JSON description as text and the vertex and
 * index data as one byte string. writeGltf packs the geometry and encodes the textures first,
 * because gltfJson needs the PNG sizes to place them in a .glb. The two share one layout: the
 * order in which bytes are appended must match the order in which gltfJson counts its offsets. A
 * .glb ends as one file of two chunks, a .gltf as a JSON file that names its buffer and images by
 * relative URI.
 */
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
  // The raw memory of the elements, so their byte order in the file is that of the running
  // machine; float and uint32_t elements keep the result a multiple of 4 bytes long.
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
  // unsigned char keeps bytes above 127 non-negative, as std::isalnum and the table lookups below
  // need: a space (0x20) becomes %20 and the byte 0xC3 becomes %C3.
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
  // Nine significant digits are enough to read a float back unchanged.
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

std::string triple(const float v[3]) {
  return "[" + number(v[0]) + "," + number(v[1]) + "," + number(v[2]) + "]";
}

// A JSON string of `text` (quotes, backslashes and control bytes escaped).
std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

// A target of 0 leaves the field out, which is how the image views are written.
std::string view(size_t offset, size_t length, int target) {
  return "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
         ",\"byteLength\":" + std::to_string(length) +
         (target != 0 ? ",\"target\":" + std::to_string(target) : std::string()) + "}";
}

// The JSON of the model whose buffer holds positions, normals, uvs, then the indices of
// each part (each a multiple of 4 bytes), then in a .glb the PNG of each part (padded
// to 4 bytes); `bufferUri` and `imageUris` name the files of a .gltf (empty for a .glb).
std::string gltfJson(const TexturedModel& model, const std::vector<size_t>& pngBytes,
                     const std::string& bufferUri, const std::vector<std::string>& imageUris,
                     bool unlit) {
  const size_t vertices = model.positions.size() / 3;
  // A vertex takes 12 bytes of position, 12 of normal and 8 of uv, each kind stored in its own
  // block. With 4 vertices the blocks start at 0, 48 and 96, and the first part's indices at 128.
  std::string views = view(0, vertices * 12, 34962) + "," +
                      view(vertices * 12, vertices * 12, 34962) + "," +
                      view(vertices * 24, vertices * 8, 34962);
  size_t offset = vertices * 32;
  const std::string count = std::to_string(vertices);
  std::string accessors = "{\"bufferView\":0,\"componentType\":5126,\"count\":" + count +
                          ",\"type\":\"VEC3\",\"min\":" + triple(model.lo) +
                          ",\"max\":" + triple(model.hi) +
                          "},{\"bufferView\":1,\"componentType\":5126,\"count\":" + count +
                          ",\"type\":\"VEC3\"},{\"bufferView\":2,\"componentType\":5126,"
                          "\"count\":" +
                          count + ",\"type\":\"VEC2\"}";
  std::string primitives, materials, textures, images;
  for (size_t p = 0; p < model.parts.size(); ++p) {
    const TexturedModel::Part& part = model.parts[p];
    const std::string i = std::to_string(p);
    const std::string comma = p > 0 ? "," : "";
    views += "," + view(offset, part.indices.size() * 4, 34963);
    offset += part.indices.size() * 4;
    // Accessors and views 0 to 2 belong to the vertices that the parts share, so the indices of
    // part p have number 3 + p in both lists.
    accessors += ",{\"bufferView\":" + std::to_string(3 + p) +
                 ",\"componentType\":5125,\"count\":" + std::to_string(part.indices.size()) +
                 ",\"type\":\"SCALAR\"}";
    primitives += comma +
                  "{\"attributes\":{\"POSITION\":0,\"NORMAL\":1,\"TEXCOORD_0\":2},"
                  "\"indices\":" +
                  std::to_string(3 + p) + ",\"material\":" + i + "}";
    // Part, material, texture and image have the same number, so i links them.
    materials += comma +
                 "{\"name\":" + jsonString(part.material.empty() ? "paint" : part.material) +
                 ",\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":" + i +
                 "},\"metallicFactor\":0,\"roughnessFactor\":1}" +
                 (unlit ? ",\"extensions\":{\"KHR_materials_unlit\":{}}" : "") + "}";
    textures += comma + "{\"sampler\":0,\"source\":" + i + "}";
  }
  // A second pass, since the image views must follow the index views of all parts: with 2 parts
  // the indices are views 3 and 4 and the images views 5 and 6.
  for (size_t p = 0; p < model.parts.size(); ++p) {
    const std::string comma = p > 0 ? "," : "";
    if (imageUris.empty()) {
      views += "," + view(offset, pngBytes[p], 0);
      images += comma + "{\"bufferView\":" + std::to_string(3 + model.parts.size() + p) +
                ",\"mimeType\":\"image/png\"}";
      // The view has the PNG's true length, while the offset moves on by the padded one: 10 bytes
      // advance it by 12.
      offset += (pngBytes[p] + 3) / 4 * 4;
    } else {
      images += comma + "{\"uri\":\"" + imageUris[p] + "\"}";
    }
  }
  const std::string buffer =
      "{\"byteLength\":" + std::to_string(offset) +
      (bufferUri.empty() ? std::string() : ",\"uri\":\"" + bufferUri + "\"") + "}";
  return std::string("{\"asset\":{\"version\":\"2.0\",\"generator\":\"Quiltmap\"},") +
         (unlit ? "\"extensionsUsed\":[\"KHR_materials_unlit\"]," : "") +
         "\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0,\"name\":\"painted\"}],"
         "\"meshes\":[{\"name\":\"painted\",\"primitives\":[" +
         primitives + "]}],\"materials\":[" + materials + "],\"textures\":[" + textures +
         "],\"samplers\":[{\"magFilter\":9729,\"minFilter\":9987,\"wrapS\":33071,"
         "\"wrapT\":33071}],\"images\":[" +
         images + "],\"accessors\":[" + accessors + "],\"bufferViews\":[" + views +
         "],\"buffers\":[" + buffer + "]}";
}

void putU32(std::string& out, uint32_t v) {
  // Lowest byte first whatever the machine's order, so 12 becomes 0C 00 00 00.
  for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
}

}  // namespace

void writeGltf(const char* fileName, const TexturedModel& model, bool binary, bool unlit) {
  std::vector<std::string> pngs;
  std::vector<size_t> pngBytes;
  std::string geometry = bytesOf(model.positions) + bytesOf(model.normals) + bytesOf(model.uvs);
  for (const TexturedModel::Part& part : model.parts) {
    const std::vector<uint8_t> png = Vantor::Image::encodePng(part.texture);
    pngs.emplace_back(png.begin(), png.end());
    pngBytes.push_back(png.size());
    geometry += bytesOf(part.indices);
  }
  if (!binary) {
    const std::string base = withoutExtension(fileName);
    // The buffer and the images go first and the .gltf last, so a failure among them throws before
    // the file that refers to them is replaced.
    writeFileBytes((base + ".bin").c_str(), {geometry});
    std::vector<std::string> uris;
    for (size_t p = 0; p < model.parts.size(); ++p) {
      const std::string image = bakedFileName(base + ".png", model.parts[p].material);
      writeFileBytes(image.c_str(), {pngs[p]});
      uris.push_back(uriOf(baseName(image)));
    }
    writeFileBytes(fileName,
                   {gltfJson(model, pngBytes, uriOf(baseName(base) + ".bin"), uris, unlit)});
    return;
  }
  // The .glb: header, the JSON chunk (padded with spaces), the binary chunk.
  const std::string json = padded(gltfJson(model, pngBytes, "", {}, unlit), ' ');
  // The geometry already ends on a multiple of 4, so only the images need padding to start where
  // gltfJson placed them.
  std::string bin = geometry;
  for (const std::string& png : pngs) bin += padded(png, '\0');
  std::string header;
  putU32(header, 0x46546C67u);  // "glTF"
  putU32(header, 2);
  // The total covers the 12-byte header and an 8-byte head before each chunk: 100 bytes of JSON
  // and 200 of data give 328.
  putU32(header, uint32_t(12 + 8 + json.size() + 8 + bin.size()));
  std::string jsonChunk, binChunk;
  putU32(jsonChunk, uint32_t(json.size()));
  putU32(jsonChunk, 0x4E4F534Au);  // "JSON"
  putU32(binChunk, uint32_t(bin.size()));
  putU32(binChunk, 0x004E4942u);  // "BIN"
  writeFileBytes(fileName, {header, jsonChunk, json, binChunk, bin});
}
