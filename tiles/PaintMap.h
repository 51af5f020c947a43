#pragma once
// The paint map: the paint targets (PaintTargets), the brush stroke on them
// (PaintStroke), the layers of the paint (PaintLayers, the current one in the targets)
// and the undo history of the paint (PaintHistory) together. Each stroke (press to
// release, a load, a fix-up, a layer operation) is a step of the history; undo and redo
// write only the blocks the step recorded, into the layer it changed, which becomes the
// current one.

#include <GL/gl.h>

#include <string>
#include <vector>

#include "gputree/CHrdwTree.h"
#include "octree/CPaintNode.h"
#include "tiles/PaintHistory.h"
#include "tiles/PaintLayers.h"
#include "tiles/PaintStroke.h"
#include "tiles/PaintTargets.h"
#include "tiles/TileManager.h"
#include "tiles/TileSampling.h"
#include "vantor/Image/ImageFormat.h"

class PaintMap {
 public:
  // The targets of PaintTargets(source, gpu), no stroke, an empty history.
  PaintMap(const std::string& source, CHrdwTree& gpu);
  PaintMap(const PaintMap&) = delete;
  PaintMap& operator=(const PaintMap&) = delete;

  // Makes both targets (PaintTargets::create), holding the one layer "Layer 1"; strokes,
  // layers and undo steps of older targets are forgotten.
  void createTargets(int width, int height);
  // Binds the tile map texture (owned by the caller) as the effect's TileMap.
  void setTileMap(GLuint texture) { m_Targets.setTileMap(texture); }
  // Ends a stroke in progress, then PaintStroke::setLayout.
  void setLayout(CPaintNode* root, const TileManager* tiles, const TileMaps* maps);
  // PaintStroke::setWholeMapPasses.
  void setWholeMapPasses(bool on) { m_Stroke.setWholeMapPasses(on); }

  // A whole stroke of one dab of `brush` at its centre (beginning and ending it, after
  // ending a stroke in progress); nothing when the targets do not exist yet.
  void paintStroke(const Brush& brush);
  // PaintStroke::addDabs: dabs at `centres` (and their images across `mirror`) added to the
  // stroke in progress, beginning one when none is.
  void paintDabs(const Brush& brush, const std::vector<DabCentre>& centres,
                 const MirrorPlane& mirror) {
    m_Stroke.addDabs(brush, centres, mirror);
  }
  // PaintStroke::setView: the view the next strokes paint the visible surface of
  // (null: all of it).
  void setStrokeView(const StrokeView* view) { m_Stroke.setView(view); }
  // Ends the stroke in progress, if any: what it changed becomes the newest undo step.
  void endStroke() {
    if (m_Stroke.open()) ++m_Revision;
    m_Stroke.end(m_History, layerStep("stroke"));
  }
  bool strokeOpen() const { return m_Stroke.open(); }
  // Puts back the paint before the newest undo step / after the next redo step (after
  // ending a stroke in progress), writing only the step's blocks into both targets;
  // false when there is none, the paint unchanged.
  bool undo();
  bool redo();
  const PaintHistory& history() const { return m_History; }
  // Forgets every undo step (after ending a stroke in progress).
  void clearHistory() {
    endStroke();
    m_History.clear();
  }
  // The history's steps and bytes against its bounds, on standard error.
  void printHistoryReport() const;
  // The layers and the bytes of their textures beside the targets, on standard error.
  void printLayerReport() const;
  // Replaces the layers by layers of `settings` and `paint` (one image of the targets'
  // size per layer, the bottom one first; at least one), `current` the current one,
  // after ending a stroke in progress; the undo history is forgotten.
  void setLayers(const std::vector<LayerSettings>& settings,
                 const std::vector<const PaintTargets::Image*>& paint, int current);
  // Grows with every change of the paint, of the layers and of their settings.
  uint64_t revision() const { return m_Revision; }
  // The layers; changes of their settings go through setLayerSettings.
  const PaintLayers& layers() const { return m_Layers; }
  // The settings of layer i, not an undo step.
  void setLayerSettings(int i, const LayerSettings& settings) {
    m_Layers.setSettings(i, settings);
    ++m_Revision;
  }
  // Makes layer i current (after ending a stroke in progress), not an undo step.
  void selectLayer(int i);
  // The layer operations, each one undo step, after ending a stroke in progress: a new
  // transparent layer above the current one and current; the current layer deleted (false
  // when it is the only one), the one below it current; a copy of the current layer
  // above it and current; the current layer moved one place up (`step` 1) or down (-1;
  // false past the end of the stack); the current layer merged into the one below
  // (mergeTexel; false for the bottom layer), which becomes current; the current layer
  // cleared (PaintLayers::clearedPaint).
  void addLayer();
  bool deleteLayer();
  void duplicateLayer();
  bool moveLayer(int step);
  bool mergeDown();
  void clearLayer();

  // The colour the user sees at unit-cube point `p`: the shown paint at the valid
  // texel of `maps` whose surface point is nearest to p; false when no texel is valid.
  bool colorAt(const double p[3], const TileMaps& maps, Vantor::Math::Tuple4b& colour) const;
  // Replaces the whole paint by the RGBA8 texture `texture` (owned by the caller),
  // after ending a stroke in progress; no undo step of its own.
  void copyIntoPaint(GLuint texture);
  // Replaces the whole paint by `image` (the targets' size), uploaded for the pass.
  void copyIntoPaint(const PaintTargets::Image& image);
  // The initial paint from the normals of `maps` (normalPaint on `threads` threads).
  void initDefaultPaint(const TileMaps& maps, unsigned threads = 0);
  // The initial paint from the cells file `cellsFile` at the positions of `maps`
  // (cellsPaint), written into both targets (PaintMap shows one already).
  void initPaintMap(const std::string& cellsFile, const TileMaps& maps);
  // Binds the paint the user sees to PaintMap of the main program again (after the
  // programs were reloaded).
  void showPaint() { m_Targets.showPaint(); }

  // What the user sees (the composite of the layers) read back, as
  // PaintTargets::readPaint does; and the render target that holds it.
  void readPaint(PaintTargets::Image& paint) const { m_Layers.shown().readBack(paint); }
  Vantor::GPUTex::RenderTarget2D& shown() const { return m_Layers.shown(); }
  // Writes the current layer's paint to `fileName` with `text` (savePaintImage, telling
  // `progress`).
  void save(const char* fileName, const Vantor::Image::RowProgress& progress = {},
            const Vantor::Image::ImageText& text = {}) const;
  // `image` (the targets' size) as the current layer's paint, one undo step "load".
  void loadPaint(const PaintTargets::Image& image) { replacePaint(image, "load"); }
  // The current layer's paint read back (PaintTargets::readPaint).
  void readLayer(PaintTargets::Image& paint) const { m_Targets.readPaint(paint); }
  // Replaces the current layer's paint by the image `fileName` (readPaintImage at the
  // targets' size; an RGB image covers a transparent layer wholly) as one undo step;
  // throws its Fatal, the paint untouched.
  void load(const char* fileName);
  // Reads the current layer back, resamples every tile of `tiles` that has a
  // coarser neighbour (resampleAdaptivePaint) and makes the result the paint with one
  // copy pass, one undo step. `root` is the octree whose leaves the records name; `maps`
  // the tile maps of the layout.
  void fixupAdaptivePaint(CPaintNode& root, TileManager& tiles, const TileMaps& maps);

  // Target i (0 or 1; null before createTargets) and the index of the next pass's target.
  const Vantor::Memory::Pointer<Vantor::GPUTex::RenderTarget2D>& target(int i) const {
    return m_Targets.target(i);
  }
  int currentRT() const { return m_Targets.currentRT(); }
  Vantor::CgHelpers::CgImageProcessing& effect() { return m_Targets.effect(); }

 private:
  // Undo or redo of the history's blocks, shown again when the history had a step.
  bool stepHistory(bool undo);
  // `after` (the paint of the targets' size) as the current layer's paint, one undo step
  // `what` from its paint now.
  void replacePaint(const PaintTargets::Image& after, const char* what);
  // A step `what` of the current layer.
  PaintHistory::StepInfo layerStep(const char* what) const;
  // Applies the stack change forward (as made) or backward (undone).
  void applyStackChange(const PaintHistory::StackChange& change, bool forward);
  // A step of the stack changes `stack` named `what`, the current layer before it
  // `before`, and the current layer now.
  void recordStack(const char* what, int before, std::vector<PaintHistory::StackChange> stack);

  PaintTargets m_Targets;
  PaintLayers m_Layers;
  PaintStroke m_Stroke;
  PaintHistory m_History;
  // The paint of an undo or redo step: only the step's blocks are meaningful.
  PaintTargets::Image m_StepPaint;
  uint64_t m_Revision = 0;
};
