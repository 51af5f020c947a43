#include "textures/CTextureTGA.h"

#include <algorithm>
#include <cstdio>

#include "textures/InputFile.h"
#include "vantor/Errors/LibraryErrors.h"

namespace {

constexpr int kHeaderSize = 18;
constexpr uint8_t kTrueColour = 2;
constexpr uint8_t kRightToLeft = 0x10;  // descriptor bit 4
constexpr uint8_t kTopToBottom = 0x20;  // descriptor bit 5

int16_t little16(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }

}  // namespace

CTextureTGA::CTextureTGA(const char* name) : CTexture(name) { load(); }

void CTextureTGA::load() {
  InputFile file(name());
  if (!file.isOpen()) corbelError("Unable to load tga %s", name());

  // The header, little-endian: ID length, colour map type, image type, colour map
  // origin, length and entry size, x and y origin, width, height, depth, descriptor.
  uint8_t header[kHeaderSize];
  if (!file.read(header, sizeof header)) corbelError("Unable to load tga %s (no header)", name());
  const uint8_t idLength = header[0], colourMapType = header[1], imageType = header[2];
  const int32_t width = little16(header + 12), height = little16(header + 14);
  const uint8_t depth = header[16], descriptor = header[17];
  if (imageType != kTrueColour || colourMapType != 0 || (depth != 24 && depth != 32)) {
    corbelError("Unable to load tga %s (bad file format)", name());
  }
  if (width <= 0 || height <= 0) {
    corbelError("Unable to load tga %s (bad size %dx%d)", name(), width, height);
  }

  // The image ID, then the pixels, which the file must hold in full.
  uint8_t id[255];
  if (!file.read(id, idLength)) corbelError("Unable to load tga %s (file too short)", name());
  const bool alpha = depth == 32;
  const int bpp = alpha ? 4 : 3;
  const int64_t bytes = int64_t(width) * height * bpp;
  if (file.remaining() < bytes) corbelError("Unable to load tga %s (file too short)", name());
  std::fprintf(stderr, "Loading TGA image %s %dx%d %s\n", name(), width, height,
               alpha ? "RGBA" : "RGB");
  allocate(width, height, alpha);
  if (!file.read(data(), size_t(bytes))) {
    corbelError("Unable to load tga %s (file too short)", name());
  }

  // Blue, green, red in the file.
  for (int64_t i = 0; i < bytes; i += bpp) std::swap(data()[i], data()[i + 2]);

  // Rows top first and columns left to right, whatever the file's origin.
  if (!(descriptor & kTopToBottom)) {
    for (int32_t y = 0; y < height / 2; ++y) {
      std::swap_ranges(pixel(0, y), pixel(0, y + 1), pixel(0, height - 1 - y));
    }
  }
  if (descriptor & kRightToLeft) {
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width / 2; ++x) {
        std::swap_ranges(pixel(x, y), pixel(x + 1, y), pixel(width - 1 - x, y));
      }
    }
  }
}
