#pragma once
// The textured model as glTF 2.0: binary (.glb, the textures embedded) or JSON (.gltf,
// with <name>.bin and the textures beside it: <name>.png for a part without material
// name, else bakedFileName's <name>_<material>.png). One mesh with a primitive per
// part, one node; each part's material has its texture as base colour, metallic 0,
// roughness 1, and with `unlit` the KHR_materials_unlit extension.
#include "app/commands/TexturedModel.h"

// Writes `model` to `fileName`: a .glb when `binary`, else a .gltf and its two files
// beside it (named after fileName without its extension). Each file is replaced only
// by a complete new one. Throws Vantor::Errors::Fatal "Unable to save <file> (<reason>)".
void writeGltf(const char* fileName, const TexturedModel& model, bool binary, bool unlit);
