#pragma once
// The GL states a pass may set: DepthTestEnable, DepthMask, DepthFunc,
// CullFaceEnable, CullFace, BlendEnable, BlendFunc, ColorMask, AlphaTestEnable.
// Values are checked and turned into GL values when the effect is compiled.
#include <vector>

#include "platform/cg/Ast.h"
#include "platform/cg/Diagnostics.h"

namespace Cg {

enum class RenderState {
  DepthTestEnable,
  DepthMask,
  DepthFunc,
  CullFaceEnable,
  CullFace,
  BlendEnable,
  BlendFunc,
  ColorMask,
  AlphaTestEnable
};

struct RenderStateSetting {
  RenderState state;
  int values[4] = {0, 0, 0, 0};  // booleans as 0/1, GL enums otherwise
};

// Translates one `NAME = VALUE;` of a pass. Names compare without case. An unknown
// state or a value that does not fit is an error naming the state; false then.
bool translateRenderState(const PassState& pass, RenderStateSetting& out, Diagnostics& diagnostics);

}  // namespace Cg
