#pragma once
// Texture files by name: the path adapter and the loader that picks the reader by the
// file's extension.
#include <memory>

#include "textures/CTexture.h"

// Copies `name` (not null) into a process-wide buffer of 1024 characters with every '/'
// and '\\' turned into the native separator, and returns the buffer, which the next call
// overwrites. Names longer than 1023 characters throw CCorbelException
// "OSAdapter::String too long".
const char* OSAdapter(const char* name);

// Reads the texture file `name` through OSAdapter: a ".tga" or ".ppm" ending, in any
// case, picks CTextureTGA or CTexturePPM; any other name throws CCorbelException
// "(load) Unknown file type (<name>)", and so does every reader's failure.
std::unique_ptr<CTexture> loadTexture(const char* name);
