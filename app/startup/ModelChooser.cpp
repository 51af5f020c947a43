/*
 * Calls the platform's file chooser with the suffixes allowed for models or for sessions and
 * returns its answer unchanged.
 */
#include "app/startup/ModelChooser.h"

#include "platform/dialogs/FileChooser.h"

std::string chooseModelFile(const char* title) {
  return Platform::chooseFileToOpen(
      title, {".3ds", ".mesh", ".obj", ".ply", ".stl", ".gltf", ".glb", ".off", ".fbx", ".dae"});
}

std::string chooseSessionFile(const char* title) {
  return Platform::chooseFileToOpen(title, {".qms"});
}
