#pragma once
// The undo history of the paint map: for every stroke (a brush stroke from press to
// release, one load, one fix-up) the 16 x 16 blocks of the paint it changed, before
// and after, newest last. Undo writes the blocks' old texels back, redo their new
// ones. Bounded by a number of strokes and a number of bytes; the oldest strokes go
// first. Needs no GL.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "vantor/Math/PixelRect.h"
#include "vantor/Math/Tuple.h"
#include "vantor/Memory/Array.h"

class PaintHistory {
 public:
  using Image = Vantor::Memory::Array2D<Vantor::Math::Tuple4b>;
  static constexpr int kBlock = 16;

  // At most `maxStrokes` strokes (at least 1) in at most `maxBytes` bytes of blocks; the
  // newest stroke is kept even when it alone is larger.
  PaintHistory(int maxStrokes, size_t maxBytes);

  // A stroke that changed `before` into `after` (same size, else Fatal
  // "PaintHistory::record - ..."): its changed blocks become the newest undo step and
  // the redo steps are dropped. A stroke that changed nothing is not kept. Returns
  // whether it was kept.
  bool record(const Image& before, const Image& after);
  // The same when the stroke changed texels of `regions` only (inside the images): only
  // the blocks meeting them are compared and read, so both images need to hold the
  // paint on those blocks alone.
  bool record(const Image& before, const Image& after,
              const std::vector<Vantor::Math::PixelRect>& regions);
  // Writes the old texels of the newest undo step into `paint` (the size the step
  // was recorded at, else Fatal) and makes it the next redo step; false and `paint`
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
    int width = 0, height = 0;
    std::vector<int32_t> blocks;  // block index: by * blocks per row + bx
    std::vector<Vantor::Math::Tuple4b> before,
        after;  // kBlock^2 texels per block, rows of the block
    size_t bytes() const;
  };
  void apply(const Step& step, bool after, Image& paint,
             std::vector<Vantor::Math::PixelRect>* written) const;
  // record over the blocks flagged in `candidates` (one flag per block, row by row).
  bool recordBlocks(const Image& before, const Image& after, const std::vector<bool>& candidates);
  void dropOldest();

  int m_MaxStrokes;
  size_t m_MaxBytes;
  size_t m_Bytes = 0;
  std::deque<Step> m_Done;
  std::vector<Step> m_Undone;  // the next redo step last
};
