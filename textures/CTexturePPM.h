#pragma once
// A texture read from a binary PPM-style file: P5 grey (loaded as RGBA with the grey in
// all four bytes), P6 RGB or P7 RGBA, with a header of lines: the type, comment lines
// starting with '#', "width height", the maximum sample value (255 or less).
#include "textures/CTexture.h"

class CTexturePPM : public CTexture {
 public:
  // Reads `name` at once. Throws CCorbelException "Unable to load ppm <name>" when the
  // file cannot be opened, "... (bad id)" without the leading 'P' and a digit, and names the file
  // and what is wrong for another type, a bad size or maximum value, and a file shorter
  // than its header promises.
  explicit CTexturePPM(const char* name);

  void load() override;
};
