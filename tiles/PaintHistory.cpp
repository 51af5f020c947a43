/*
 * Keeps strokes as copies of the blocks they changed and plays them back into the paint. Recording
 * compares two images block by block and packs the texels of each changed block into two flat
 * arrays; apply walks the same blocks in the same order, so no texel position is stored. Steps
 * move between m_Done and m_Undone, and a newly kept step empties the latter. m_Bytes is a running
 * sum over both lists, which push holds against the limit.
 */
#include "tiles/PaintHistory.h"

#include <algorithm>

#include "vantor/Errors/Errors.h"

using Vantor::Math::Tuple4b;

namespace {

// The texels of block (bx, by) clipped to the image, row by row: f(x, y) for each.
template <typename F>
void forBlock(int width, int height, int block, int bx, int by, F&& f) {
  // Blocks on the right and bottom edges may be cut short: at width 40, block 2 spans x 32 to 39,
  // so 8 columns.
  const int x1 = std::min(width, (bx + 1) * block), y1 = std::min(height, (by + 1) * block);
  for (int y = by * block; y < y1; ++y)
    for (int x = bx * block; x < x1; ++x) f(x, y);
}

}  // namespace

PaintHistory::PaintHistory(int maxStrokes, size_t maxBytes)
    : m_MaxStrokes(std::max(1, maxStrokes)), m_MaxBytes(maxBytes) {}

// m_Bytes is kept by adding this on push and subtracting it on removal, so a step must not change
// size while it is kept. A shared layer image counts in full for each change holding it.
size_t PaintHistory::Step::bytes() const {
  size_t layers = 0;
  for (const StackChange& change : info.stack)
    if (change.paint != nullptr) layers += size_t(change.paint->size()) * sizeof(Tuple4b);
  return layers + blocks.size() * sizeof(int32_t) +
         (before.size() + after.size()) * sizeof(Tuple4b);
}

bool PaintHistory::record(const Image& before, const Image& after, StepInfo info) {
  const int bw = (before.xsize() + kBlock - 1) / kBlock,
            bh = (before.ysize() + kBlock - 1) / kBlock;
  return recordBlocks(before, after, std::vector<bool>(size_t(bw) * size_t(bh), true),
                      std::move(info));
}

bool PaintHistory::record(const Image& before, const Image& after,
                          const std::vector<Vantor::Math::PixelRect>& regions, StepInfo info) {
  const int bw = (before.xsize() + kBlock - 1) / kBlock,
            bh = (before.ysize() + kBlock - 1) / kBlock;
  std::vector<bool> candidates(size_t(bw) * size_t(bh), false);
  for (const Vantor::Math::PixelRect& r : regions) {
    if (r.w <= 0 || r.h <= 0) continue;
    // The last texel is r.x + r.w - 1, so x 16 with w 16 flags only column 1. The flags are
    // indexed unchecked, so regions must stay inside the image.
    for (int by = r.y / kBlock; by <= (r.y + r.h - 1) / kBlock; ++by)
      for (int bx = r.x / kBlock; bx <= (r.x + r.w - 1) / kBlock; ++bx)
        candidates[size_t(by) * size_t(bw) + size_t(bx)] = true;
  }
  return recordBlocks(before, after, candidates, std::move(info));
}

void PaintHistory::recordStack(StepInfo info) {
  VANTOR_ASSERT(!info.stack.empty());
  Step step;
  step.info = std::move(info);
  push(std::move(step));
}

bool PaintHistory::recordBlocks(const Image& before, const Image& after,
                                const std::vector<bool>& candidates, StepInfo info) {
  const int w = before.xsize(), h = before.ysize();
  if (after.xsize() != w || after.ysize() != h) {
    Vantor::Errors::fatal("PaintHistory::record - the paint was %d x %d before and %d x %d after",
                          w, h, after.xsize(), after.ysize());
  }

  // The blocks with at least one changed texel, both states of each.
  Step step;
  step.info = std::move(info);
  step.width = w;
  step.height = h;
  const int bw = (w + kBlock - 1) / kBlock, bh = (h + kBlock - 1) / kBlock;
  for (int by = 0; by < bh; ++by) {
    for (int bx = 0; bx < bw; ++bx) {
      if (!candidates[size_t(by) * size_t(bw) + size_t(bx)]) continue;
      bool changed = false;
      forBlock(w, h, kBlock, bx, by,
               [&](int x, int y) { changed = changed || before(x, y) != after(x, y); });
      if (!changed) continue;
      // The loops run row by row, which gives the ascending order blockRuns relies on.
      step.blocks.push_back(by * bw + bx);
      // Unchanged texels of the block are stored too, so playback needs no mask.
      forBlock(w, h, kBlock, bx, by, [&](int x, int y) {
        step.before.push_back(before(x, y));
        step.after.push_back(after(x, y));
      });
    }
  }
  // Returning before push leaves the redo steps in place.
  if (step.blocks.empty() && step.info.stack.empty()) return false;
  push(std::move(step));
  return true;
}

void PaintHistory::push(Step step) {
  // A new stroke ends the redo history.
  for (const Step& s : m_Undone) m_Bytes -= s.bytes();
  m_Undone.clear();
  m_Bytes += step.bytes();
  m_Done.push_back(std::move(step));
  while (m_Done.size() > 1 && (int(m_Done.size()) > m_MaxStrokes || m_Bytes > m_MaxBytes))
    dropOldest();
}

void PaintHistory::dropOldest() {
  m_Bytes -= m_Done.front().bytes();
  m_Done.pop_front();
}

void PaintHistory::apply(const Step& step, bool after, Image& paint,
                         std::vector<Vantor::Math::PixelRect>* written) const {
  if (written != nullptr) written->clear();
  // Must precede the size check: a step from recordStack has no blocks and a size of 0 x 0.
  if (step.blocks.empty()) return;
  if (paint.xsize() != step.width || paint.ysize() != step.height) {
    Vantor::Errors::fatal("PaintHistory - the paint is %d x %d, the step was recorded at %d x %d",
                          paint.xsize(), paint.ysize(), step.width, step.height);
  }
  const std::vector<Tuple4b>& texels = after ? step.after : step.before;
  const int bw = (step.width + kBlock - 1) / kBlock;
  // Runs on across blocks, since their texels lie one after another in a single array.
  size_t next = 0;
  for (int32_t b : step.blocks) {
    forBlock(step.width, step.height, kBlock, b % bw, b / bw,
             [&](int x, int y) { paint(x, y) = texels[next++]; });
  }
  if (written != nullptr) *written = blockRuns(step.blocks, step.width, step.height);
}

std::vector<Vantor::Math::PixelRect> PaintHistory::blockRuns(const std::vector<int32_t>& blocks,
                                                             int width, int height) {
  const int bw = (width + kBlock - 1) / kBlock;
  std::vector<Vantor::Math::PixelRect> runs;
  for (size_t i = 0; i < blocks.size();) {
    const int32_t first = blocks[i];
    int32_t last = first;
    // A run ends at a gap or at the start of a new row. At 40 x 40 there are 3 blocks per row, so
    // blocks 1, 2, 3 give one rectangle at (16, 0) of 24 x 16 and another at (0, 16) of 16 x 16.
    for (++i; i < blocks.size() && blocks[i] == last + 1 && blocks[i] % bw != 0; ++i)
      last = blocks[i];
    const int x0 = first % bw * kBlock, y0 = first / bw * kBlock;
    runs.push_back({x0, y0, std::min(width, (last % bw + 1) * kBlock) - x0,
                    std::min(height, y0 + kBlock) - y0});
  }
  return runs;
}

bool PaintHistory::undo(Image& paint, std::vector<Vantor::Math::PixelRect>* written) {
  if (m_Done.empty()) return false;
  apply(m_Done.back(), false, paint, written);
  // The step stays kept, so m_Bytes does not change.
  m_Undone.push_back(std::move(m_Done.back()));
  m_Done.pop_back();
  return true;
}

bool PaintHistory::redo(Image& paint, std::vector<Vantor::Math::PixelRect>* written) {
  if (m_Undone.empty()) return false;
  apply(m_Undone.back(), true, paint, written);
  // Bypasses push, which would drop the remaining redo steps. The limits still hold, as m_Done had
  // this step before it was undone.
  m_Done.push_back(std::move(m_Undone.back()));
  m_Undone.pop_back();
  return true;
}

void PaintHistory::clear() {
  m_Done.clear();
  m_Undone.clear();
  m_Bytes = 0;
}
