#pragma once
// Session files (.qms): one zip archive that holds the whole work on a model, written at
// once beside its target and renamed over it. "session.txt" names the model (its path
// and the hash of its bytes), the build options, the view, the brush and the layers'
// settings in lines of "key value"; "layer-1.png" ... hold the layers' paint, bottom
// first, as paint-map PNG files. Reading checks every line and every entry (the zip's
// CRCs included) and throws Vantor::Errors::Fatal naming the file for anything else.
// Needs no GL.
#include <cstdint>
#include <string>
#include <vector>

#include "tiles/LayerBlend.h"

// The format of the files written; files of a newer one are refused.
constexpr int kSessionVersion = 1;

struct SessionData {
  std::string modelPath;
  std::string modelHash;  // modelFileHash of the model when the session was saved
  // The build options.
  int maxDepth = 8;
  double minCoverage = 0.5;
  int tileRes = 0;
  int32_t maxres = 256;
  bool smoothNormals = false;
  // The view: rotation quaternion (x, y, z, w) and translation.
  float rotation[4] = {0, 0, 0, 1};
  float translation[3] = {0, 0, 0};
  // The brush: radius, colour, hardness, opacity, mirror plane (axis -1: none) and
  // whether only the visible surface is painted.
  double radius = 0.02;
  uint8_t colour[3] = {0, 0, 255};
  double hardness = 1.0, opacity = 1.0;
  int mirrorAxis = -1;
  double mirrorOffset = 0.5;
  bool visibleOnly = false;
  // The layers' settings, bottom first, and the index of the current one.
  std::vector<LayerSettings> layers;
  int currentLayer = 0;
};

// The hash of the file's bytes as 16 hexadecimal digits (64-bit FNV-1a). Throws Fatal
// "<path> cannot be read (<reason>)".
std::string modelFileHash(const std::string& path);

// The text of "session.txt" for `data`.
std::string sessionSettingsText(const SessionData& data);

// Writes `data` and `paint` (one image per layer of data.layers, all of one size) to
// `fileName`; the old file is replaced only by a complete new one. Throws Fatal "Unable
// to save <fileName> (<reason>)".
void writeSessionFile(const char* fileName, const SessionData& data,
                      const std::vector<const LayerImage*>& paint);

// The settings of the session `fileName`, its layers' paint not read yet. Throws Fatal
// "<fileName> is not a session file (<why>)" for a damaged or foreign file and
// "<fileName> was saved by a newer Quiltmap (format <n>)".
SessionData readSessionFile(const char* fileName);

// The paint of the first `count` layers of the session `fileName`, each of which must be
// width x height, from one read of the file (readPaintImage's errors, and the damage
// errors of readSessionFile).
std::vector<LayerImage> readSessionLayers(const char* fileName, int count, int width, int height);
