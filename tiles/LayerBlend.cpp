/*
 * Blends 8-bit RGBA texels in floating point and rounds back to 8 bits after each layer.
 * blendTexel is the basic step: compositeLayers chains it over the visible layers from bottom to
 * top, and mergeTexel falls back on it when the lower layer is opaque. Both blending functions
 * take a layer's share from weight and its colour from blended.
 */
#include "tiles/LayerBlend.h"

#include <algorithm>
#include <cmath>

#include "vantor/Errors/Errors.h"

using Vantor::Math::Tuple4b;

namespace {

// Indexed by BlendMode, so the order has to follow the enum.
const char* const kModeNames[] = {"normal", "multiply", "add"};

// Clamps, then rounds: 0.5 gives 127.5 and so 128.
uint8_t level(double c) { return uint8_t(std::lround(std::min(1.0, std::max(0.0, c)) * 255.0)); }

// Channel a of the texel as 0 to 1.
double unit(const Tuple4b& t, int a) { return double(t[a]) / 255.0; }

// The blended colour of channel a before its weight: what the mode makes of both.
double blended(BlendMode mode, double below, double layer) {
  switch (mode) {
    case BlendMode::Multiply: return below * layer;
    case BlendMode::Add: return std::min(1.0, below + layer);
    case BlendMode::Normal: break;
  }
  return layer;
}

// The weight of the layer's texel: its opacity, times its alpha unless it is opaque.
double weight(const Tuple4b& layer, const LayerSettings& settings) {
  return settings.opacity * (settings.opaque ? 1.0 : unit(layer, 3));
}

}  // namespace

const char* blendModeName(BlendMode mode) { return kModeNames[int(mode)]; }

bool parseBlendMode(const std::string& name, BlendMode& mode) {
  for (int m = 0; m < 3; ++m) {
    if (name != kModeNames[m]) continue;
    mode = BlendMode(m);
    return true;
  }
  return false;
}

Tuple4b blendTexel(const Tuple4b& below, const Tuple4b& layer, const LayerSettings& settings) {
  const double w = weight(layer, settings);
  Tuple4b out = below;
  for (int a = 0; a < 3; ++a) {
    const double b = unit(below, a);
    // Moves from the colour below towards the blended one by w: 100 under a normal 200 at w = 0.5
    // gives 150.
    out[a] = level(b + (blended(settings.mode, b, unit(layer, a)) - b) * w);
  }
  return out;
}

Tuple4b mergeTexel(const Tuple4b& lower, bool lowerOpaque, const Tuple4b& upper,
                   const LayerSettings& settings) {
  if (lowerOpaque) return blendTexel(lower, upper, settings);
  const double w = weight(upper, settings), al = unit(lower, 3);
  const double alpha = al + w * (1.0 - al);
  // Neither texel covers anything here, and the division below would be by zero.
  if (alpha <= 0.0) return lower;
  Tuple4b out;
  for (int a = 0; a < 3; ++a) {
    const double l = unit(lower, a);
    // Colours are averaged by coverage, hence the division. With al = 0.5 and w = 0.5 alpha is
    // 0.75, and a normal 1 over 0 gives 0.5 / 0.75, which is level 170.
    out[a] = level((l * al * (1.0 - w) + blended(settings.mode, l, unit(upper, a)) * w) / alpha);
  }
  out[3] = level(alpha);
  return out;
}

LayerImage compositeLayers(const LayerImage& ground, const std::vector<const LayerImage*>& layers,
                           const std::vector<LayerSettings>& settings) {
  VANTOR_ASSERT(layers.size() == settings.size());
  LayerImage out;
  out.allocate(ground.xsize(), ground.ysize());
  for (int y = 0; y < ground.ysize(); ++y) {
    for (int x = 0; x < ground.xsize(); ++x) {
      Tuple4b t = ground(x, y);
      for (size_t l = 0; l < layers.size(); ++l)
        if (settings[l].visible) t = blendTexel(t, (*layers[l])(x, y), settings[l]);
      out(x, y) = t;
    }
  }
  return out;
}
