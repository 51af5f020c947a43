#pragma once
// Paint-map files: the paint as an RGBA PNG image of the targets' size, texel (x, y)
// the colour of tile map texel (x, y).

#include <optional>
#include <string>

#include "tiles/PaintTargets.h"
#include "vantor/Image/ImageFormat.h"

// The build that made a paint map, kept in the PNG file's text (key "quiltmap-build",
// lines of "key value"; the file stays a plain PNG): the model's name and the hash of its
// bytes, and the options that decide the tile layout.
struct PaintMapBuild {
  std::string modelName, modelHash;
  int maxDepth = 8;
  int32_t maxres = 256;
  double minCoverage = 0.5;
  int tileRes = 0;
  bool smoothNormals = false;
};
constexpr int kPaintMapBuildVersion = 1;

// The text of `build` for savePaintImage.
Vantor::Image::ImageText paintMapBuildText(const PaintMapBuild& build);
// Whether the tile layouts of both builds are the same (the same model and options).
bool sameLayout(const PaintMapBuild& a, const PaintMapBuild& b);
// The build in the text of the PNG file `fileName` (its header only is read); none for a
// file without it. Throws the Fatal of readImageHeader, and "PaintMap::load - <name>: its
// build text is damaged" or "... was written by a newer Quiltmap".
std::optional<PaintMapBuild> readPaintMapBuild(const char* fileName);

// Writes the paint `targets` show to `fileName` as an RGBA image with `text` (saveImage);
// the old
// file is replaced only by a complete new one; `progress` (may be empty) is told how far
// the writing came. Throws the Fatal of the image format.
void savePaintImage(const char* fileName, const PaintTargets& targets,
                    const Vantor::Image::RowProgress& progress = {},
                    const Vantor::Image::ImageText& text = {});

// The paint of the image `fileName`, which must be width x height: RGBA keeps its
// alpha, RGB gets alpha `rgbAlpha`. The header is checked before anything is decoded. Throws
// Vantor::Errors::Fatal for what loadImage refuses, for another kind ("loadImage<> -
// Image format mismatch! (<name>)", or "PaintMap::load - <name> is an 8-bit grey image;
// ...") and for another size ("PaintMap::load - <name> is <w> x <h>, the paint map is
// <W> x <H>").
PaintTargets::Image readPaintImage(const char* fileName, int width, int height,
                                   uint8_t rgbAlpha = 0);
