#pragma once
// The keys of the paint layers, on the layers of g_PaintTree's paint map: a new layer
// (a), duplicate (D), delete (X), the layer below or above becomes current (j k), move
// the current layer down or up (J K), merge down (M), clear (C), hide and show (V), the
// next blend mode (B) and the opacity down or up in tenths (( )). Each answers through
// `feedback`; the operations that change the stack or the paint are undo steps.
#include <cstdint>
#include <string>

class Feedback;

// Acts on `key` when it is one of the layer keys (needs g_PaintTree); false for any
// other key.
bool onLayerKey(Feedback& feedback, uint8_t key);

// "Layer 2 (2 of 3)": the current layer's name and place.
std::string currentLayerText();
