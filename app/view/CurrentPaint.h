#pragma once
// The paint render target that holds what the user sees of the paint: the one the last
// pass wrote, not the target of the next pass, or the composite of the layers.
#include "painttree/CPaintTree.h"

// The render target shown as the paint map of `tree`; a fatal error ("Invalid
// pointer !") before the targets exist.
inline Vantor::GPUTex::RenderTarget2D& currentPaint(const CPaintTree& tree) {
  return tree.shownPaint();
}
