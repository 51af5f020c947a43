#pragma once
// The sampler_state block of a sampler: names and values of filters and wrap
// modes, translated to GL texture parameters at compile time.
#include <vector>

#include "platform/cg/Ast.h"
#include "platform/cg/Diagnostics.h"

namespace Cg {

struct SamplerSetting {
  unsigned int pname;  // GL_TEXTURE_MIN_FILTER, GL_TEXTURE_WRAP_S, ...
  int value;           // GL_NEAREST, GL_CLAMP_TO_EDGE, ...
};

// Translates `entries` (names and values compared without case: MinFilter,
// MagFilter, WrapS/T/R or AddressU/V/W; Texture is accepted and ignored). An
// unknown name or value is an error naming it; returns false then.
bool translateSamplerStates(const std::vector<SamplerStateEntry>& entries,
                            std::vector<SamplerSetting>& out, Diagnostics& diagnostics);

}  // namespace Cg
