#pragma once
// Paint-map files: the paint as an RGBA PNG image of the targets' size, texel (x, y)
// the colour of tile map texel (x, y).

#include "tiles/PaintTargets.h"
#include "vantor/Image/ImageFormat.h"

// Writes the paint `targets` show to `fileName` as an RGBA image (saveImage); the old
// file is replaced only by a complete new one; `progress` (may be empty) is told how far
// the writing came. Throws the Fatal of the image format.
void savePaintImage(const char* fileName, const PaintTargets& targets,
                    const Vantor::Image::RowProgress& progress = {});

// The paint of the image `fileName`, which must be width x height: RGBA keeps its
// alpha, RGB gets alpha `rgbAlpha`. The header is checked before anything is decoded. Throws
// Vantor::Errors::Fatal for what loadImage refuses, for another kind ("loadImage<> -
// Image format mismatch! (<name>)", or "PaintMap::load - <name> is an 8-bit grey image;
// ...") and for another size ("PaintMap::load - <name> is <w> x <h>, the paint map is
// <W> x <H>").
PaintTargets::Image readPaintImage(const char* fileName, int width, int height,
                                   uint8_t rgbAlpha = 0);
