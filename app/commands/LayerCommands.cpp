/*
 * Maps single keys to operations on the paint map's layer stack and answers each with a line of
 * feedback. onLayerKey carries out the operations, directly or through small helpers, and reports
 * the state after the change. Nothing is stored here: the stack and its current layer live in the
 * paint map, reached through g_PaintTree, which must be set before onLayerKey or currentLayerText
 * is called.
 */
#include "app/commands/LayerCommands.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "app/Globals.h"
#include "app/text/BrushStatus.h"
#include "app/text/Feedback.h"

namespace {

PaintMap& paintMap() { return g_PaintTree->paintMap(); }

const LayerSettings& current() {
  const PaintLayers& layers = paintMap().layers();
  return layers.settings(layers.current());
}

// The settings are edited in a copy and handed back through setLayerSettings, so the change goes
// through the paint map; the feedback line shows that copy.
void changeCurrent(Feedback& feedback, const std::function<void(LayerSettings&)>& change) {
  PaintMap& paint = paintMap();
  LayerSettings s = current();
  change(s);
  paint.setLayerSettings(paint.layers().current(), s);
  feedback.say("[Layer] %s: %s, %s, opacity %.1f", s.name.c_str(), s.visible ? "shown" : "hidden",
               blendModeName(s.mode), s.opacity);
}

void select(Feedback& feedback, int step) {
  PaintMap& paint = paintMap();
  const int to = paint.layers().current() + step;
  // A step past either end changes nothing, but the current layer is still reported.
  if (to >= 0 && to < paint.layers().count()) paint.selectLayer(to);
  feedback.say("[Layer] current: %s", currentLayerText().c_str());
}

void move(Feedback& feedback, int step) {
  if (paintMap().moveLayer(step)) {
    feedback.say("[Layer] moved %s: %s", step > 0 ? "up" : "down", currentLayerText().c_str());
  } else {
    feedback.say("[Layer] %s is already at the %s", current().name.c_str(),
                 step > 0 ? "top" : "bottom");
  }
}

}  // namespace

std::string currentLayerText() { return formatLayerPlace(paintMap().layers()); }

bool onLayerKey(Feedback& feedback, uint8_t key) {
  PaintMap& paint = paintMap();
  switch (key) {
    case 'a':
      paint.addLayer();
      feedback.say("[Layer] added %s", currentLayerText().c_str());
      return true;
    case 'D': {
      const std::string name = current().name;
      paint.duplicateLayer();
      feedback.say("[Layer] duplicated %s: %s", name.c_str(), currentLayerText().c_str());
      return true;
    }
    case 'X': {
      // The name must be taken before the deletion, after which current() is another layer.
      const std::string name = current().name;
      if (paint.deleteLayer()) {
        feedback.say("[Layer] deleted %s; current: %s", name.c_str(), currentLayerText().c_str());
      } else {
        feedback.say("[Layer] %s is the only layer and stays", name.c_str());
      }
      return true;
    }
    case 'j': select(feedback, -1); return true;
    case 'k': select(feedback, 1); return true;
    case 'J': move(feedback, -1); return true;
    case 'K': move(feedback, 1); return true;
    case 'M': {
      const std::string name = current().name;
      if (paint.mergeDown()) {
        feedback.say("[Layer] merged %s down: %s", name.c_str(), currentLayerText().c_str());
      } else {
        feedback.say("[Layer] %s is the bottom layer: nothing to merge it into", name.c_str());
      }
      return true;
    }
    case 'C':
      paint.clearLayer();
      feedback.say("[Layer] cleared %s", current().name.c_str());
      return true;
    case 'V':
      changeCurrent(feedback, [](LayerSettings& s) { s.visible = !s.visible; });
      return true;
    case 'B':
      // The modulo takes mode 2 back to 0.
      changeCurrent(feedback, [](LayerSettings& s) { s.mode = BlendMode((int(s.mode) + 1) % 3); });
      return true;
    case '(':
    case ')': {
      const int step = key == ')' ? 1 : -1;
      changeCurrent(feedback, [step](LayerSettings& s) {
        // Rounding to whole tenths keeps repeated presses from piling up error, and the clamp
        // holds the ends: 0.7 and ')' give 0.8, while 1.0 would give 1.1 and stays 1.0.
        s.opacity = std::min(1.0, std::max(0.0, std::round(s.opacity * 10.0 + step) / 10.0));
      });
      return true;
    }
    default: return false;
  }
}
