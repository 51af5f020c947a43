#pragma once
// A texture read from an uncompressed true-colour TGA file (24 or 32 bits per pixel).
#include "textures/CTexture.h"

class CTextureTGA : public CTexture {
 public:
  // Reads `name` at once. Throws CCorbelException "Unable to load tga <name>" when the
  // file cannot be opened, "... (bad file format)" for any other image, colour map or
  // pixel depth, and names the file for a bad size or a file shorter than its header
  // promises.
  explicit CTextureTGA(const char* name);

  // Reads the file named by name(): rows top first, columns left to right, bytes red,
  // green, blue (and alpha), whatever the origin the file's descriptor gives.
  void load() override;
};
