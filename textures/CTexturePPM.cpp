#include "textures/CTexturePPM.h"

#include <cstdio>

#include "textures/InputFile.h"
#include "vantor/Errors/LibraryErrors.h"

namespace {

constexpr int kLineSize = 512;

}  // namespace

CTexturePPM::CTexturePPM(const char* name) : CTexture(name) { load(); }

void CTexturePPM::load() {
  InputFile file(name());
  if (!file.isOpen()) corbelError("Unable to load ppm %s", name());

  // "P<type>", then the size on the first line that is no comment.
  char line[kLineSize];
  if (!file.readLine(line, kLineSize) || line[0] != 'P' || line[1] < '0' || line[1] > '9') {
    corbelError("Unable to load ppm %s (bad id)", name());
  }
  const int type = line[1] - '0';
  if (type != 5 && type != 6 && type != 7) {
    corbelError("Unable to load ppm %s (unsupported type %d)", name(), type);
  }
  do {
    if (!file.readLine(line, kLineSize)) corbelError("Unable to load ppm %s (no size)", name());
  } while (line[0] == '#');
  int width = 0, height = 0;
  if (std::sscanf(line, "%d %d", &width, &height) != 2 || width <= 0 || height <= 0) {
    corbelError("Unable to load ppm %s (bad size)", name());
  }

  // One byte per sample: the maximum value must fit it.
  int maxValue = 0;
  if (!file.readLine(line, kLineSize) || std::sscanf(line, "%d", &maxValue) != 1 || maxValue <= 0 ||
      maxValue > 255) {
    corbelError("Unable to load ppm %s (bad maximum value)", name());
  }
  std::fprintf(stderr, "Loading PPM image type %d %s %dx%d\n", type, name(), width, height);

  // The samples, which the file must hold in full.
  const int samples = type == 5 ? 1 : type == 6 ? 3 : 4;
  const int64_t bytes = int64_t(width) * height * samples;
  if (file.remaining() < bytes) corbelError("Unable to load ppm %s (file too short)", name());
  allocate(width, height, type != 6);
  if (!file.read(data(), size_t(bytes))) {
    corbelError("Unable to load ppm %s (file too short)", name());
  }

  // Grey spreads from the front, in place, to all four bytes of its pixel.
  if (type == 5) {
    for (int64_t i = int64_t(width) * height - 1; i >= 0; --i) {
      uint8_t* p = data() + i * 4;
      p[0] = p[1] = p[2] = p[3] = data()[i];
    }
  }
}
