/*
 * Joins the paint targets, layers, stroke and undo history into single operations on the current
 * layer, whose texels live in the targets. Editing operations end the open stroke first, so that
 * it gets a history step of its own, and raise m_Revision. Whole-layer edits go through
 * replacePaint, stack edits through applyStackChange and recordStack. stepHistory plays both kinds
 * back and finds layers by id, because indices shift as the stack changes.
 */
#include "tiles/PaintMap.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "tiles/AdaptiveFixup.h"
#include "tiles/InitialPaint.h"
#include "tiles/PaintMapFiles.h"
#include "vantor/Errors/Errors.h"

using Vantor::Math::Tuple4b;

namespace {

// The undo history's bounds: past either, the oldest strokes are forgotten.
constexpr int kHistoryStrokes = 256;
constexpr size_t kHistoryBytes = size_t(256) << 20;

}  // namespace

// m_Layers and m_Stroke are built on m_Targets, so it must stay declared before them in the class,
// whose order decides construction.
PaintMap::PaintMap(const std::string& source, CHrdwTree& gpu)
    : m_Targets(source, gpu),
      m_Layers(m_Targets),
      m_Stroke(m_Targets),
      m_History(kHistoryStrokes, kHistoryBytes) {}

void PaintMap::createTargets(int width, int height) {
  // Strokes and steps of older targets mean nothing to the new ones.
  m_Stroke.reset();
  m_History.clear();
  // Dropped so that stepHistory allocates it again at the new size.
  m_StepPaint = PaintTargets::Image();
  m_Targets.create(width, height);
  m_Layers.reset();
}

void PaintMap::setLayout(CPaintNode* root, const TileManager* tiles, const TileMaps* maps) {
  // Ending the stroke looks up its touched pieces by index in the old layout, which
  // PaintStroke::setLayout throws away.
  endStroke();
  m_Stroke.setLayout(root, tiles, maps);
}

void PaintMap::paintStroke(const Brush& brush) {
  endStroke();
  paintDabs(brush, {DabCentre{brush.center[0], brush.center[1], brush.center[2]}}, MirrorPlane{});
  endStroke();
}

// Names the layer by id and takes it as current before and after; callers whose step changes the
// current layer overwrite those fields.
PaintHistory::StepInfo PaintMap::layerStep(const char* what) const {
  PaintHistory::StepInfo info;
  info.what = what;
  info.layer = info.currentBefore = info.currentAfter = m_Layers.id(m_Layers.current());
  return info;
}

void PaintMap::replacePaint(const PaintTargets::Image& after, const char* what) {
  // Must precede the read back: otherwise `before` would hold dabs of a stroke that has no step
  // yet.
  endStroke();
  PaintTargets::Image before;
  m_Targets.readPaint(before);
  copyIntoPaint(after);
  m_History.record(before, after, layerStep(what));
}

void PaintMap::applyStackChange(const PaintHistory::StackChange& change, bool forward) {
  using Kind = PaintHistory::StackChange::Kind;
  switch (change.kind) {
    case Kind::Insert:
    case Kind::Remove:
      // Undoing a removal is an insertion and the reverse: Insert with forward true and Remove
      // with forward false both land here. change.paint is null for a layer made by addLayer.
      if ((change.kind == Kind::Insert) == forward) {
        m_Layers.insert(change.index, change.id, change.settings, change.paint.get());
      } else {
        m_Layers.remove(change.index);
      }
      break;
    case Kind::Move:
      if (forward) {
        m_Layers.move(change.index, change.to);
      } else {
        // A layer moved from 2 to 1 goes back with move(1, 2).
        m_Layers.move(change.to, change.index);
      }
      break;
  }
}

// Merging layer 2 into 1 shows why the order matters. Undo selects layer 1 by its id, writes its
// old blocks, inserts layer 2 again and selects it as currentBefore. Redo removes layer 2 first,
// then selects layer 1 and writes the merged blocks. The selection must come before writeRegions,
// because the targets hold the current layer.
bool PaintMap::stepHistory(bool undo) {
  if (!m_Targets.exist()) return false;
  endStroke();
  ++m_Revision;
  const PaintHistory::StepInfo* next = undo ? m_History.nextUndo() : m_History.nextRedo();
  if (next == nullptr) return false;
  // Copied, as the step is still read after the history has moved past it.
  const PaintHistory::StepInfo step = *next;
  // Undone, a step's blocks go back before its stack changes, backwards; redone, the
  // changes come first.
  if (!undo)
    for (const PaintHistory::StackChange& change : step.stack) applyStackChange(change, true);
  const int layer = m_Layers.indexOf(step.layer);
  if (layer >= 0) m_Layers.select(layer);
  const Vantor::GPUTex::RenderTarget2D& shown = m_Targets.shown();
  if (m_StepPaint.raw() == nullptr) m_StepPaint.allocate(shown.width(), shown.height());
  std::vector<Vantor::Math::PixelRect> written;
  if (undo) {
    m_History.undo(m_StepPaint, &written);
  } else {
    m_History.redo(m_StepPaint, &written);
  }
  if (!written.empty()) m_Targets.writeRegions(m_StepPaint, written);
  if (undo)
    for (auto c = step.stack.rbegin(); c != step.stack.rend(); ++c) applyStackChange(*c, false);
  const int current = m_Layers.indexOf(undo ? step.currentBefore : step.currentAfter);
  if (current >= 0) m_Layers.select(current);
  return true;
}

bool PaintMap::undo() { return stepHistory(true); }

bool PaintMap::redo() { return stepHistory(false); }

void PaintMap::selectLayer(int i) {
  endStroke();
  m_Layers.select(i);
  ++m_Revision;
}

void PaintMap::setLayers(const std::vector<LayerSettings>& settings,
                         const std::vector<const PaintTargets::Image*>& paint, int current) {
  VANTOR_ASSERT(!settings.empty() && settings.size() == paint.size());
  endStroke();
  // The bottom layer stays and takes the first paint; the others are made anew.
  while (m_Layers.count() > 1) m_Layers.remove(m_Layers.count() - 1);
  m_Layers.write(0, *paint[0]);
  m_Layers.setSettings(0, settings[0]);
  // Each layer goes in at the index equal to the present count, so the stack grows upwards in
  // order.
  for (size_t i = 1; i < settings.size(); ++i)
    m_Layers.insert(int(i), m_Layers.newId(), settings[i], paint[i]);
  m_Layers.select(current);
  m_Layers.setLayersMade(int(settings.size()));
  m_History.clear();
  ++m_Revision;
}

// Called after the change is applied and any new selection made, because layerStep reads
// currentAfter from the stack as it stands. `before` is a layer id, not an index.
void PaintMap::recordStack(const char* what, int before,
                           std::vector<PaintHistory::StackChange> stack) {
  ++m_Revision;
  PaintHistory::StepInfo info = layerStep(what);
  info.layer = -1;
  info.currentBefore = before;
  info.stack = std::move(stack);
  m_History.recordStack(std::move(info));
}

void PaintMap::addLayer() {
  endStroke();
  const int before = m_Layers.id(m_Layers.current());
  PaintHistory::StackChange insert;
  insert.index = m_Layers.current() + 1;
  insert.id = m_Layers.newId();
  insert.settings.name = m_Layers.newName();
  applyStackChange(insert, true);
  m_Layers.select(insert.index);
  recordStack("add layer", before, {insert});
}

bool PaintMap::deleteLayer() {
  endStroke();
  if (m_Layers.count() < 2) return false;
  const int i = m_Layers.current();
  PaintHistory::StackChange remove;
  remove.kind = PaintHistory::StackChange::Kind::Remove;
  remove.index = i;
  remove.id = m_Layers.id(i);
  remove.settings = m_Layers.settings(i);
  // The texels are read back while the layer still exists; the step keeps them, so undo can insert
  // the layer again.
  remove.paint = std::make_shared<const PaintTargets::Image>(m_Layers.read(i));
  applyStackChange(remove, true);
  recordStack("delete layer", remove.id, {remove});
  return true;
}

void PaintMap::duplicateLayer() {
  endStroke();
  const int i = m_Layers.current();
  PaintHistory::StackChange insert;
  insert.index = i + 1;
  insert.id = m_Layers.newId();
  insert.settings = m_Layers.settings(i);
  insert.settings.name += " copy";
  insert.paint = std::make_shared<const PaintTargets::Image>(m_Layers.read(i));
  applyStackChange(insert, true);
  m_Layers.select(insert.index);
  // The copy went in above i, so i still finds the original.
  recordStack("duplicate layer", m_Layers.id(i), {insert});
}

bool PaintMap::moveLayer(int step) {
  endStroke();
  const int i = m_Layers.current(), to = i + step;
  // With three layers and the top one (2) current, step 1 gives 3 and is refused, with no step
  // recorded.
  if (to < 0 || to >= m_Layers.count()) return false;
  PaintHistory::StackChange move;
  move.kind = PaintHistory::StackChange::Kind::Move;
  move.index = i;
  move.to = to;
  move.id = m_Layers.id(i);
  applyStackChange(move, true);
  recordStack(step > 0 ? "move layer up" : "move layer down", move.id, {move});
  return true;
}

bool PaintMap::mergeDown() {
  endStroke();
  const int upper = m_Layers.current(), lower = upper - 1;
  if (lower < 0) return false;
  // The lower layer's texels with the upper one merged in, then the upper one taken out.
  PaintTargets::Image before = m_Layers.read(lower);
  auto paint = std::make_shared<PaintTargets::Image>(m_Layers.read(upper));
  PaintTargets::Image after;
  after.allocate(before.xsize(), before.ysize());
  const LayerSettings& top = m_Layers.settings(upper);
  const bool opaque = m_Layers.settings(lower).opaque;
  // A hidden upper layer adds nothing: the lower texels stay as they are, yet the layer is still
  // taken out.
  for (int y = 0; y < after.ysize(); ++y)
    for (int x = 0; x < after.xsize(); ++x)
      after(x, y) =
          top.visible ? mergeTexel(before(x, y), opaque, (*paint)(x, y), top) : before(x, y);
  PaintHistory::StepInfo info = layerStep("merge down");
  // The blocks belong to the lower layer, while currentBefore stays the upper one, so undo ends
  // with the upper layer current.
  info.layer = info.currentAfter = m_Layers.id(lower);
  PaintHistory::StackChange remove;
  remove.kind = PaintHistory::StackChange::Kind::Remove;
  remove.index = upper;
  remove.id = m_Layers.id(upper);
  remove.settings = top;
  remove.paint = std::move(paint);
  info.stack = {remove};
  applyStackChange(remove, true);
  m_Layers.write(lower, after);
  m_History.record(before, after, std::move(info));
  ++m_Revision;
  return true;
}

void PaintMap::clearLayer() {
  replacePaint(m_Layers.clearedPaint(m_Layers.settings(m_Layers.current())), "clear layer");
}

void PaintMap::printHistoryReport() const {
  const double mb = 1.0 / double(1 << 20);
  std::fprintf(stderr,
               "[PaintMap] undo history: %d strokes to undo, %d to redo, %.2f MB "
               "(at most %d strokes in %.0f MB)\n",
               m_History.undoSteps(), m_History.redoSteps(), double(m_History.bytes()) * mb,
               m_History.maxStrokes(), double(m_History.maxBytes()) * mb);
}

void PaintMap::printLayerReport() const {
  std::fprintf(stderr, "[PaintMap] %d layer%s, %.2f MB of layer textures beside the paint map\n",
               m_Layers.count(), m_Layers.count() == 1 ? "" : "s",
               double(m_Layers.bytes()) / double(1 << 20));
}

// Scans the whole tile map and compares squared distances, keeping the first on a tie: 0.04, 0.01,
// 0.01 leaves the second. A negative `best` marks that nothing was found, and `colour` is then
// left untouched. Each call reads back the whole composite.
bool PaintMap::colorAt(const double p[3], const TileMaps& maps, Tuple4b& colour) const {
  PaintTargets::Image paint;
  readPaint(paint);
  double best = -1.0;
  for (int y = 0; y < maps.tileMap.ysize(); ++y) {
    for (int x = 0; x < maps.tileMap.xsize(); ++x) {
      const TileTexel& t = maps.tileMap(x, y);
      if (!(float(t[3]) > 0.5f)) continue;
      double d = 0.0;
      for (int a = 0; a < 3; ++a) d += (double(float(t[a])) - p[a]) * (double(float(t[a])) - p[a]);
      if (best >= 0.0 && d >= best) continue;
      best = d;
      colour = paint(x, y);
    }
  }
  return best >= 0.0;
}

void PaintMap::copyIntoPaint(GLuint texture) {
  endStroke();
  ++m_Revision;
  m_Targets.copyIntoPaint(texture);
}

void PaintMap::copyIntoPaint(const PaintTargets::Image& image) {
  endStroke();
  ++m_Revision;
  m_Targets.copyIntoPaint(image);
}

// The ground function holds `maps` by reference, so they must outlive its use by the layers;
// `threads` is copied.
void PaintMap::initDefaultPaint(const TileMaps& maps, unsigned threads) {
  copyIntoPaint(normalPaint(maps, threads));
  // Made again when the layers first need it, not kept meanwhile.
  m_Layers.setGround([&maps, threads] { return normalPaint(maps, threads); });
}

void PaintMap::initPaintMap(const std::string& cellsFile, const TileMaps& maps) {
  auto paint = std::make_shared<const PaintTargets::Image>(cellsPaint(cellsFile, maps));
  m_Targets.writeBoth(*paint);
  // The file may change: its paint is kept.
  m_Layers.setGround([paint] {
    PaintTargets::Image copy;
    copy.allocate(paint->xsize(), paint->ysize());
    std::copy(paint->raw(), paint->raw() + paint->size(), copy.raw());
    return copy;
  });
}

void PaintMap::save(const char* fileName, const Vantor::Image::RowProgress& progress,
                    const Vantor::Image::ImageText& text) const {
  savePaintImage(fileName, m_Targets, progress, text);
}

void PaintMap::load(const char* fileName) {
  const Vantor::GPUTex::RenderTarget2D& shown = m_Targets.shown();
  // An RGB file has no alpha: it gets 0 on an opaque layer and 255 on a transparent one, which it
  // then covers.
  const bool opaque = m_Layers.settings(m_Layers.current()).opaque;
  // The argument is evaluated first, so a refused file throws before the open stroke or the paint
  // is touched.
  replacePaint(readPaintImage(fileName, shown.width(), shown.height(), opaque ? 0 : 255), "load");
}

void PaintMap::fixupAdaptivePaint(CPaintNode& root, TileManager& tiles, const TileMaps& maps) {
  endStroke();
  PaintTargets::Image image;
  m_Targets.readPaint(image);
  resampleAdaptivePaint(root, tiles, maps, image);
  // `image` was resampled in place, so replacePaint reads the old paint back anew for the undo
  // step.
  replacePaint(image, "fix-up");
}
