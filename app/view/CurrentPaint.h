#pragma once
// The paint render target that holds the current paint: the one the last pass wrote,
// not the target of the next pass.
#include "painttree/CPaintTree.h"

// The render target shown as the paint map of `tree`; a fatal error ("Invalid
// pointer !") before the targets exist.
inline Vantor::GPUTex::RenderTarget2D& currentPaint(const CPaintTree& tree) {
  return *tree.paintRT(1 - tree.currentRT());
}
