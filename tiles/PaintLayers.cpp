/*
 * Manages a stack of paint layers and blends it into one picture on the GPU. The current layer's
 * paint lives in the paint targets and the others' in their own stores, so changing the current
 * layer swaps textures. Operations that alter the stack mark the composite stale and then call
 * showPaint, which gets the picture through the callback set in the constructor. The blend of all
 * that lies below the current layer is cached, so a stroke redoes only the current layer and those
 * above. reset must run first, as the other methods expect a layer.
 */
#include "tiles/PaintLayers.h"

#include <algorithm>

#include "vantor/Errors/Errors.h"

using Vantor::GPUTex::RenderTarget2D;
using Vantor::Math::PixelRect;
using Vantor::Math::Tuple4b;
using TargetPointer = Vantor::Memory::Pointer<RenderTarget2D>;

PaintLayers::PaintLayers(PaintTargets& targets) : m_Targets(targets) {
  // The callback holds this object's address, so the object must stay where it is while the
  // targets can still call it.
  m_Targets.setComposite(
      [this](const std::vector<PixelRect>* changed) { return composite(changed); });
}

void PaintLayers::reset() {
  Layer base;
  base.settings.name = "Layer 1";
  base.settings.opaque = true;
  m_Layers.clear();
  m_Layers.push_back(std::move(base));
  m_Current = 0;
  // The base layer has id 0, so new ids start at 1; m_Made counts it too, so the next name is
  // "Layer 2".
  m_NextId = 1;
  m_Made = 1;
  m_Ground = LayerImage();
  m_GroundSource = nullptr;
  m_Targets.parameters().paintAlpha.set(0.0f);
  invalidate();
}

void PaintLayers::setGround(std::function<LayerImage()> source) {
  // Both cached copies of the old ground go, and the new one is made on demand. Nothing is redrawn
  // here.
  m_GroundSource = std::move(source);
  m_Ground = LayerImage();
  m_GroundTex = Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DRGBA>();
  invalidate();
}

const LayerImage& PaintLayers::ground() const {
  if (m_Ground.raw() != nullptr) return m_Ground;
  const RenderTarget2D& shown = m_Targets.shown();
  if (m_GroundSource) m_Ground = m_GroundSource();
  // Covers a missing source as well as an image of the wrong size, so callers get a ground of the
  // targets' size either way.
  if (m_Ground.xsize() != shown.width() || m_Ground.ysize() != shown.height()) {
    // The targets' clear colour.
    m_Ground.allocate(shown.width(), shown.height());
    m_Ground.fill(Tuple4b(102, 102, 102, 0));
  }
  return m_Ground;
}

int PaintLayers::indexOf(int id) const {
  for (int i = 0; i < count(); ++i)
    if (m_Layers[size_t(i)].id == id) return i;
  return -1;
}

void PaintLayers::setSettings(int i, const LayerSettings& settings) {
  m_Layers[size_t(i)].settings = settings;
  // The parameter describes the paint in the targets, so only the current layer may set it.
  if (i == m_Current) m_Targets.parameters().paintAlpha.set(settings.opaque ? 0.0f : 1.0f);
  invalidate();
  m_Targets.showPaint();
}

std::string PaintLayers::newName() { return "Layer " + std::to_string(++m_Made); }

TargetPointer PaintLayers::newTarget() const {
  TargetPointer target;
  VANTOR_CALLER(target = Vantor::GPUTex::createRenderTarget2D(m_Targets.shown().width(),
                                                              m_Targets.shown().height(), false));
  return target;
}

void PaintLayers::select(int i) {
  // Needed beyond saving work: the current layer has no store, so the code below would dereference
  // null.
  if (i == m_Current) return;
  // The current paint into a target of its own, then layer i's paint into the targets.
  Layer& old = m_Layers[size_t(m_Current)];
  old.store = newTarget();
  m_Targets.parameters().previous.setTexture(m_Targets.shown().texture());
  // The old paint must be saved before writeBoth overwrites the targets.
  m_Targets.runPass(m_Targets.techniques().init, *old.store);
  Layer& next = m_Layers[size_t(i)];
  m_Targets.writeBoth(next.store->texture());
  // Keeps the rule that the current layer alone has no store; texture, read and bytes depend on
  // it.
  next.store = TargetPointer();
  m_Current = i;
  m_Targets.parameters().paintAlpha.set(next.settings.opaque ? 0.0f : 1.0f);
  invalidate();
  m_Targets.showPaint();
}

LayerImage PaintLayers::read(int i) const {
  LayerImage image;
  if (i == m_Current) {
    m_Targets.readPaint(image);
  } else {
    m_Layers[size_t(i)].store->readBack(image);
  }
  return image;
}

void PaintLayers::write(int i, const LayerImage& image) {
  if (i == m_Current) {
    m_Targets.copyIntoPaint(image);
    return;
  }
  RenderTarget2D& store = *m_Layers[size_t(i)].store;
  store.write(image, PixelRect{0, 0, store.width(), store.height()});
  invalidate();
  m_Targets.showPaint();
}

LayerImage PaintLayers::clearedPaint(const LayerSettings& settings) const {
  LayerImage image;
  // Fetched even for a transparent layer, because its size is the new image's size.
  const LayerImage& g = ground();
  image.allocate(g.xsize(), g.ysize());
  if (settings.opaque) {
    std::copy(g.raw(), g.raw() + g.size(), image.raw());
  } else {
    image.fill(Tuple4b(0, 0, 0, 0));
  }
  return image;
}

void PaintLayers::insert(int index, int id, const LayerSettings& settings,
                         const LayerImage* paint) {
  VANTOR_ASSERT(index >= 0 && index <= count());
  Layer layer;
  layer.id = id;
  layer.settings = settings;
  layer.store = newTarget();
  const LayerImage image = paint != nullptr ? LayerImage() : clearedPaint(settings);
  const LayerImage& texels = paint != nullptr ? *paint : image;
  layer.store->write(texels, PixelRect{0, 0, texels.xsize(), texels.ysize()});
  m_Layers.insert(m_Layers.begin() + index, std::move(layer));
  // A layer put in at or below the current index pushes the current one up: with current 1, index
  // 1 gives 2, while index 2 leaves 1.
  if (index <= m_Current) ++m_Current;
  invalidate();
  m_Targets.showPaint();
}

void PaintLayers::remove(int i) {
  VANTOR_ASSERT(count() > 1);
  // Must come before the erase, while the neighbour's index still holds and its store can be
  // loaded into the targets. Removing current layer 0 selects 1, which the decrement below turns
  // back into 0.
  if (i == m_Current) select(i > 0 ? i - 1 : i + 1);
  m_Layers.erase(m_Layers.begin() + i);
  if (i < m_Current) --m_Current;
  invalidate();
  m_Targets.showPaint();
}

void PaintLayers::move(int from, int to) {
  // Indices shift during the move, but the id does not, so it finds the current layer again.
  const int currentId = id(m_Current);
  Layer layer = std::move(m_Layers[size_t(from)]);
  m_Layers.erase(m_Layers.begin() + from);
  // Here `to` counts in the list without the moved layer: moving 0 to 2 in A, B, C gives B, C, A.
  m_Layers.insert(m_Layers.begin() + to, std::move(layer));
  m_Current = indexOf(currentId);
  invalidate();
  m_Targets.showPaint();
}

bool PaintLayers::plain() const {
  if (count() != 1) return false;
  const LayerSettings& s = m_Layers[0].settings;
  return s.opaque && s.visible && s.opacity >= 1.0 && s.mode == BlendMode::Normal;
}

RenderTarget2D& PaintLayers::shown() const {
  return plain() || m_Out[m_Final].isNull() ? m_Targets.shown() : *m_Out[m_Final];
}

size_t PaintLayers::bytes() const {
  const size_t map = size_t(m_Targets.shown().width()) * size_t(m_Targets.shown().height()) * 4;
  size_t total = 0;
  for (const Layer& layer : m_Layers)
    if (!layer.store.isNull()) total += map;
  // The pair and m_Below are allocated and released together, so one test stands for all three.
  if (!m_Out[0].isNull()) total += 3 * map;
  if (!m_GroundTex.isNull()) total += map;
  return total;
}

GLuint PaintLayers::texture(int i) const {
  return i == m_Current ? m_Targets.shown().texture() : m_Layers[size_t(i)].store->texture();
}

void PaintLayers::blendPass(GLuint below, GLuint layer, const LayerSettings& settings,
                            RenderTarget2D& out, const std::vector<PixelRect>* rects) {
  PaintTargets::Parameters& p = m_Targets.parameters();
  p.previous.setTexture(below);
  p.src.setTexture(layer);
  p.layerOpacity.set(float(settings.opacity));
  p.layerCoverage.set(settings.opaque ? 0.0f : 1.0f);
  p.layerMode.set(float(int(settings.mode)));
  m_Targets.runPass(m_Targets.techniques().layer, out, rects);
}

GLuint PaintLayers::composite(const std::vector<PixelRect>* changed) {
  if (plain()) {
    // The shown target is the picture: no composite memory is kept.
    m_Out[0] = m_Out[1] = m_Below = TargetPointer();
    m_GroundTex = Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DRGBA>();
    // Leaves both flags set, so the first composite after the stack stops being plain is built in
    // full.
    invalidate();
    return m_Targets.shown().texture();
  }
  if (m_Out[0].isNull()) {
    m_Out[0] = newTarget();
    m_Out[1] = newTarget();
    m_Below = newTarget();
    invalidate();
  }
  if (m_BelowStale) {
    // The ground and the visible layers below the current one, through the pair.
    if (m_GroundTex.isNull()) {
      VANTOR_CALLER(m_GroundTex = Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DRGBA>(
                        new Vantor::GPUTex::Tex2DRGBA(ground())));
    }
    std::vector<int> below;
    for (int i = 0; i < m_Current; ++i)
      if (settings(i).visible) below.push_back(i);
    GLuint from = m_GroundTex->texture();
    if (below.empty()) {
      m_Targets.parameters().previous.setTexture(from);
      m_Targets.runPass(m_Targets.techniques().init, *m_Below);
    }
    for (size_t k = 0; k < below.size(); ++k) {
      // The last pass lands in m_Below and earlier ones alternate, so no pass reads its own
      // target: three layers go to m_Out[0], m_Out[1], m_Below. This overwrites the shown pair,
      // which is why invalidate also sets m_Whole.
      RenderTarget2D& out = k + 1 == below.size() ? *m_Below : *m_Out[k % 2];
      blendPass(from, texture(below[k]), settings(below[k]), out, nullptr);
      from = out.texture();
    }
    m_BelowStale = false;
  }
  // After a stack change the texels outside `changed` are out of date too, so the rectangles are
  // ignored.
  const std::vector<PixelRect>* rects = m_Whole ? nullptr : changed;
  if (rects != nullptr && rects->empty()) return m_Out[m_Final]->texture();
  // The current layer and those above it over that, ending in m_Out[m_Final].
  std::vector<int> above;
  for (int i = m_Current; i < count(); ++i)
    if (settings(i).visible) above.push_back(i);
  GLuint from = m_Below->texture();
  // With the current layer and those above hidden, the picture is just the cached lower part,
  // copied over.
  if (above.empty()) {
    m_Targets.parameters().previous.setTexture(from);
    m_Targets.runPass(m_Targets.techniques().init, *m_Out[0], rects);
    m_Final = 0;
  }
  for (size_t k = 0; k < above.size(); ++k) {
    // A partial update repeats the same passes as the last whole one, since changes to the stack
    // or its settings set m_Whole. It therefore ends in the same target, whose other texels are
    // still right.
    blendPass(from, texture(above[k]), settings(above[k]), *m_Out[k % 2], rects);
    from = m_Out[k % 2]->texture();
    m_Final = int(k % 2);
  }
  m_Whole = false;
  return m_Out[m_Final]->texture();
}
