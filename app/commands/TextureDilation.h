#pragma once
// Growing the written texels of a texture into the empty ones around them, so that a
// viewer's linear filtering and mipmaps near an edge read the edge's own colours.
#include <cstdint>
#include <vector>

#include "vantor/Image/Image.h"

// `passes` times, every empty texel (filled 0) next to a filled one takes the colour of
// its first filled neighbour (left, right, up, down, then the corners) and becomes
// filled. `filled` has one flag per texel, row by row, over the image's first
// filled.size() / width rows.
void dilateTexture(Vantor::Image::ImageRGB& image, std::vector<uint8_t>& filled, int passes);
