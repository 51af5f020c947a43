#pragma once
// The textured model as Wavefront OBJ: <name>.obj with positions, texture coordinates
// (v up, as OBJ reads them) and normals, <name>.mtl with a material per part ("paint"
// for a part without name) whose diffuse map is its texture (named as by writeGltf).
#include "app/commands/TexturedModel.h"

// Writes `model` to `fileName` and the .mtl and .png beside it (named after fileName
// without its extension). Each file is replaced only by a complete new one. Throws
// Vantor::Errors::Fatal "Unable to save <file> (<reason>)".
void writeObj(const char* fileName, const TexturedModel& model);
