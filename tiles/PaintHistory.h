#pragma once
// The undo history of the paint map: for every stroke (a brush stroke from press to
// release, one load, one fix-up, one layer operation) the 16 x 16 blocks of the paint of
// one layer it changed, before and after, and the changes of the layer stack it made,
// newest last. Undo writes the blocks' old texels back, redo their new ones; the caller
// undoes and redoes the stack changes. Bounded by a number of strokes and a number of
// bytes; the oldest strokes go first. Needs no GL.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "tiles/LayerBlend.h"
#include "vantor/Math/PixelRect.h"
#include "vantor/Math/Tuple.h"
#include "vantor/Memory/Array.h"

// A change of the layer stack made by a step: the layer `id` put in at `index`
// (Insert) or taken out of it (Remove) with its settings and paint (null: a cleared
// layer), or moved from `index` to `to` (Move).
struct HistoryStackChange {
  enum class Kind { Insert, Remove, Move };
  Kind kind = Kind::Insert;
  int index = 0, to = 0;
  int id = 0;
  LayerSettings settings;
  std::shared_ptr<const LayerImage> paint;
};
// What a step is: its name for the user ("stroke", "load", "add layer", ...), the id of
// the layer whose blocks it changed, the current layer before and after it, and its
// stack changes in the order they were made.
struct HistoryStepInfo {
  std::string what = "stroke";
  int layer = 0;
  int currentBefore = 0, currentAfter = 0;
  std::vector<HistoryStackChange> stack;
};

class PaintHistory {
 public:
  using Image = Vantor::Memory::Array2D<Vantor::Math::Tuple4b>;
  static constexpr int kBlock = 16;

  using StackChange = HistoryStackChange;
  using StepInfo = HistoryStepInfo;

  // At most `maxStrokes` strokes (at least 1) in at most `maxBytes` bytes of blocks; the
  // newest stroke is kept even when it alone is larger.
  PaintHistory(int maxStrokes, size_t maxBytes);

  // A stroke that changed `before` into `after` (same size, else Fatal
  // "PaintHistory::record - ..."): its changed blocks become the newest undo step and
  // the redo steps are dropped, `info` telling what it was. A stroke that changed no
  // texel and no layer is not kept. Returns whether it was kept.
  bool record(const Image& before, const Image& after, StepInfo info = {});
  // The same when the stroke changed texels of `regions` only (inside the images): only
  // the blocks meeting them are compared and read, so both images need to hold the
  // paint on those blocks alone.
  bool record(const Image& before, const Image& after,
              const std::vector<Vantor::Math::PixelRect>& regions, StepInfo info = {});
  // A step of stack changes alone (`info.stack` not empty).
  void recordStack(StepInfo info);
  // The newest undo step and the next redo step; null when there is none.
  const StepInfo* nextUndo() const { return m_Done.empty() ? nullptr : &m_Done.back().info; }
  const StepInfo* nextRedo() const { return m_Undone.empty() ? nullptr : &m_Undone.back().info; }
  // Undo step i (0: the oldest kept; undoSteps() - 1: the newest) and redo step i (0: the
  // next one to redo).
  const StepInfo& undoStep(int i) const { return m_Done[size_t(i)].info; }
  const StepInfo& redoStep(int i) const { return m_Undone[m_Undone.size() - 1 - size_t(i)].info; }
  // Writes the old texels of the newest undo step into `paint` (the size the step
  // was recorded at, else Fatal; any size for a step without blocks) and makes it the
  // next redo step; false and `paint`
  // untouched when there is nothing to undo. With `written`, it gets the runs of blocks
  // (blockRuns) that were written, and nothing else of `paint` is read or written.
  bool undo(Image& paint, std::vector<Vantor::Math::PixelRect>* written = nullptr);
  // The new texels of the next redo step into `paint`; false when there is none.
  bool redo(Image& paint, std::vector<Vantor::Math::PixelRect>* written = nullptr);
  // Forgets every step (the paint map was made anew).
  void clear();

  // The blocks `blocks` (indices by * blocks per row + bx, ascending) of an image of
  // width x height as rectangles, one per run of neighbouring blocks along a row of
  // blocks, clipped to the image.
  static std::vector<Vantor::Math::PixelRect> blockRuns(const std::vector<int32_t>& blocks,
                                                        int width, int height);

  int undoSteps() const { return int(m_Done.size()); }
  int redoSteps() const { return int(m_Undone.size()); }
  // Bytes of all blocks kept, undo and redo steps together.
  size_t bytes() const { return m_Bytes; }
  int maxStrokes() const { return m_MaxStrokes; }
  size_t maxBytes() const { return m_MaxBytes; }

 private:
  struct Step {
    StepInfo info;
    int width = 0, height = 0;
    std::vector<int32_t> blocks;  // block index: by * blocks per row + bx
    std::vector<Vantor::Math::Tuple4b> before,
        after;  // kBlock^2 texels per block, rows of the block
    size_t bytes() const;
  };
  void apply(const Step& step, bool after, Image& paint,
             std::vector<Vantor::Math::PixelRect>* written) const;
  // record over the blocks flagged in `candidates` (one flag per block, row by row).
  bool recordBlocks(const Image& before, const Image& after, const std::vector<bool>& candidates,
                    StepInfo info);
  // Makes `step` the newest undo step, dropping the redo steps and the oldest past the
  // bounds.
  void push(Step step);
  void dropOldest();

  int m_MaxStrokes;
  size_t m_MaxBytes;
  size_t m_Bytes = 0;
  std::deque<Step> m_Done;
  std::vector<Step> m_Undone;  // the next redo step last
};
