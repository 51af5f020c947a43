#pragma once
// The settings of a paint layer and how its texels blend over the paint below it: the
// one rule of the composite passes, the merge of a layer down and the tests. Needs no
// GL.

#include <string>
#include <vector>

#include "vantor/Math/Tuple.h"
#include "vantor/Memory/Array.h"

enum class BlendMode { Normal, Multiply, Add };

// "normal", "multiply", "add".
const char* blendModeName(BlendMode mode);
// The mode named `name` (one of blendModeName's); false when there is none.
bool parseBlendMode(const std::string& name, BlendMode& mode);

struct LayerSettings {
  std::string name;
  double opacity = 1.0;  // 0 to 1
  bool visible = true;
  BlendMode mode = BlendMode::Normal;
  // An opaque layer covers every texel (its alpha is the texel's validity, as in the
  // paint of one map); the alpha of the others is how much they cover.
  bool opaque = false;
};

using LayerImage = Vantor::Memory::Array2D<Vantor::Math::Tuple4b>;

// The texel `layer` of a layer with `settings` over the texel `below`: the layer's colour
// (normal), the product (multiply) or the clamped sum (add), weighted by the opacity
// times the layer's alpha (the opacity alone on an opaque layer); the alpha of `below`
// is kept. Channels are rounded to the nearest 8-bit level, as the composite pass does.
Vantor::Math::Tuple4b blendTexel(const Vantor::Math::Tuple4b& below,
                                 const Vantor::Math::Tuple4b& layer, const LayerSettings& settings);

// The texel `upper` of a layer with `settings` merged into the texel `lower` of the
// layer under it (with `lowerOpaque`): on an opaque lower layer blendTexel; on another
// the upper colour goes over the lower one as paint over paint, the alpha covering
// both. The lower layer's own opacity and mode are not applied.
Vantor::Math::Tuple4b mergeTexel(const Vantor::Math::Tuple4b& lower, bool lowerOpaque,
                                 const Vantor::Math::Tuple4b& upper, const LayerSettings& settings);

// What the user sees of the layers `layers` (bottom first, with `settings`, all the size
// of `ground`) over `ground`: blendTexel of every visible layer in turn.
LayerImage compositeLayers(const LayerImage& ground, const std::vector<const LayerImage*>& layers,
                           const std::vector<LayerSettings>& settings);
