#pragma once
// The layers of the paint, bottom first, over the initial paint (the ground): each with
// its settings and its paint of the targets' size. The current layer's paint is the one
// the paint targets hold, so that strokes, loads and saves act on it; every other layer
// keeps its paint in a render target of its own. What the user sees is their composite,
// kept in a composite target that the targets' showPaint brings up to date over the
// texels that changed; with one plain layer (opaque, visible, normal, opacity 1) it is
// the shown target itself, as without layers. Operations here are not undo steps
// (PaintMap records them).

#include <functional>
#include <string>
#include <vector>

#include "tiles/LayerBlend.h"
#include "tiles/PaintTargets.h"
#include "vantor/GPUTex/RenderTarget2D.h"
#include "vantor/GPUTex/Tex2D.h"
#include "vantor/Memory/Pointer.h"

class PaintLayers {
 public:
  // The layers of `targets` (not owned, outlives them): showPaint of the targets shows
  // their composite from now on. No layer until reset.
  explicit PaintLayers(PaintTargets& targets);
  PaintLayers(const PaintLayers&) = delete;
  PaintLayers& operator=(const PaintLayers&) = delete;

  // The targets were made anew and hold the only layer, the opaque "Layer 1" (id 0),
  // over a ground of the targets' clear colour.
  void reset();
  // The initial paint under every layer is what `source` makes (the targets' size),
  // made when a composite or a cleared opaque layer first needs it.
  void setGround(std::function<LayerImage()> source);
  const LayerImage& ground() const;

  int count() const { return int(m_Layers.size()); }
  int current() const { return m_Current; }
  int id(int i) const { return m_Layers[size_t(i)].id; }
  const LayerSettings& settings(int i) const { return m_Layers[size_t(i)].settings; }
  // The index of the layer `id`; -1 when there is none.
  int indexOf(int id) const;
  // Settings of layer i changed; the composite follows.
  void setSettings(int i, const LayerSettings& settings);
  // A new id, and the name of the next new layer ("Layer 2", ...).
  int newId() { return m_NextId++; }
  std::string newName();
  // The next new layer is named after `made` layers ("Layer <made + 1>").
  void setLayersMade(int made) { m_Made = made; }

  // Makes layer i current: its paint goes into the targets, the old current layer's
  // into a render target of its own. No stroke may be open.
  void select(int i);
  // The paint of layer i read back.
  LayerImage read(int i) const;
  // Replaces the paint of layer i by `image` (the targets' size).
  void write(int i, const LayerImage& image);
  // The paint of a cleared layer with `settings`: the ground for an opaque layer,
  // transparent black for another.
  LayerImage clearedPaint(const LayerSettings& settings) const;
  // Puts in the layer `id` at `index` (0 to count) with `settings` and `paint` (null:
  // cleared); the current layer stays current.
  void insert(int index, int id, const LayerSettings& settings, const LayerImage* paint);
  // Takes out layer i (there is another); when it was current the layer below it (else
  // the one above) becomes current.
  void remove(int i);
  // Moves layer `from` to index `to`; the current layer stays current.
  void move(int from, int to);

  // What the user sees: the shown target with one plain layer, else the composite.
  Vantor::GPUTex::RenderTarget2D& shown() const;
  // Whether the shown target is what the user sees.
  bool plain() const;
  // Bytes of GPU memory of the layers beside the targets: every layer's own render
  // target, and the composite targets and the ground once there is more than a plain
  // layer.
  size_t bytes() const;

 private:
  struct Layer {
    int id = 0;
    LayerSettings settings;
    // The paint of a layer that is not current (null for the current one).
    Vantor::Memory::Pointer<Vantor::GPUTex::RenderTarget2D> store;
  };
  // The composite brought up to date over `changed` of the current layer (null: all of
  // the map); returns the texture that shows it.
  GLuint composite(const std::vector<Vantor::Math::PixelRect>* changed);
  // A render target of the targets' size.
  Vantor::Memory::Pointer<Vantor::GPUTex::RenderTarget2D> newTarget() const;
  // One blend pass of `layer` (texture) over `below` into `out`, over `rects` or all.
  void blendPass(GLuint below, GLuint layer, const LayerSettings& settings,
                 Vantor::GPUTex::RenderTarget2D& out,
                 const std::vector<Vantor::Math::PixelRect>* rects);
  // The paint of layer i as a texture for a pass.
  GLuint texture(int i) const;
  // The composite must be made again over the whole map (and the layers below the
  // current one too).
  void invalidate() { m_Whole = m_BelowStale = true; }

  PaintTargets& m_Targets;
  std::vector<Layer> m_Layers;
  int m_Current = 0;
  int m_NextId = 1;
  int m_Made = 1;
  std::function<LayerImage()> m_GroundSource;
  mutable LayerImage m_Ground;
  // The ground as a texture, the composite of the ground and the layers below the
  // current one, and the ping-pong pair of the composite, m_Out[m_Final] the one shown.
  Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DRGBA> m_GroundTex;
  Vantor::Memory::Pointer<Vantor::GPUTex::RenderTarget2D> m_Below, m_Out[2];
  int m_Final = 0;
  bool m_Whole = true, m_BelowStale = true;
};
