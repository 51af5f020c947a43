// The undo history on the CPU: hundreds of random strokes undone and redone give the
// paint back texel for texel at every step, a new stroke drops the redo steps, and
// the bounds on strokes and bytes hold, and regions limit the blocks compared.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tiles/PaintHistory.h"
#include "vantor/Errors/Errors.h"

namespace {

using Vantor::Math::Tuple4b;
using Image = PaintHistory::Image;
using Regions = std::vector<Vantor::Math::PixelRect>;

Image copyOf(const Image& image) {
  Image copy;
  copy.allocate(image.xsize(), image.ysize());
  for (int i = 0; i < image.size(); ++i) copy.raw()[i] = image.raw()[i];
  return copy;
}

// A map of a size that is no multiple of the block, so that clipped blocks are used.
Image startImage(int w, int h) {
  Image image;
  image.allocate(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image(x, y) = Tuple4b(uint8_t(x), uint8_t(y), uint8_t(x ^ y), 255);
  return image;
}

// A random rectangle (a stroke) of one random colour; rarely a one-texel change, and
// now and then a stroke that changes nothing.
Image randomStroke(const Image& paint, std::mt19937& rng) {
  Image next = copyOf(paint);
  std::uniform_int_distribution<int> coord(0, paint.xsize() - 1), size(1, 40), byte(0, 255);
  const int x0 = coord(rng), y0 = coord(rng) % paint.ysize(), w = size(rng), h = size(rng);
  const Tuple4b colour(uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)), 255);
  if (byte(rng) < 10) return next;
  for (int y = y0; y < std::min(paint.ysize(), y0 + h); ++y)
    for (int x = x0; x < std::min(paint.xsize(), x0 + w); ++x) next(x, y) = colour;
  return next;
}

bool same(const Image& a, const Image& b) {
  if (a.xsize() != b.xsize() || a.ysize() != b.ysize()) return false;
  for (int i = 0; i < a.size(); ++i)
    if (a.raw()[i] != b.raw()[i]) return false;
  return true;
}

TEST(PaintHistory, RandomStrokesUndoAndRedoTexelForTexelAtEveryStep) {
  std::mt19937 rng(19);
  PaintHistory history(1000, size_t(1) << 30);
  std::vector<Image> states;
  states.push_back(startImage(100, 75));
  Image paint = copyOf(states[0]);
  for (int s = 0; s < 300; ++s) {
    Image next = randomStroke(paint, rng);
    if (history.record(paint, next)) states.push_back(copyOf(next));
    paint = std::move(next);
  }
  ASSERT_GT(states.size(), 250u);
  ASSERT_EQ(history.undoSteps(), int(states.size()) - 1);

  // All the way back, all the way forward, and back again halfway.
  for (int i = int(states.size()) - 2; i >= 0; --i) {
    ASSERT_TRUE(history.undo(paint));
    ASSERT_TRUE(same(paint, states[size_t(i)])) << "after undo to state " << i;
  }
  EXPECT_FALSE(history.undo(paint));
  EXPECT_TRUE(same(paint, states[0]));
  for (size_t i = 1; i < states.size(); ++i) {
    ASSERT_TRUE(history.redo(paint));
    ASSERT_TRUE(same(paint, states[i])) << "after redo to state " << i;
  }
  EXPECT_FALSE(history.redo(paint));
  for (size_t i = states.size() - 1; i > states.size() / 2; --i) ASSERT_TRUE(history.undo(paint));
  EXPECT_TRUE(same(paint, states[states.size() / 2]));

  // A new stroke after undoing drops what could have been redone.
  const Image branch = randomStroke(paint, rng);
  Image changed = copyOf(branch);
  changed(0, 0) = Tuple4b(1, 2, 3, 4);
  ASSERT_TRUE(history.record(paint, changed));
  EXPECT_EQ(history.redoSteps(), 0);
  EXPECT_FALSE(history.redo(changed));
  ASSERT_TRUE(history.undo(changed));
  EXPECT_TRUE(same(changed, states[states.size() / 2]));
}

TEST(PaintHistory, StrokeAndByteBoundsDropTheOldestFirst) {
  const Image blank = startImage(64, 64);
  // One changed texel costs one 16 x 16 block, twice, and its index.
  const size_t oneBlock = 2 * 16 * 16 * sizeof(Tuple4b) + sizeof(int32_t);
  struct Case {
    int maxStrokes;
    size_t maxBytes;
    int strokes, kept;
  } const kCases[] = {
      {64, size_t(1) << 30, 100, 64},  // the stroke bound
      {1000, 10 * oneBlock, 100, 10},  // the byte bound
      {1000, oneBlock / 2, 5, 1},      // the newest stroke stays even when too big
  };
  for (const Case& c : kCases) {
    PaintHistory history(c.maxStrokes, c.maxBytes);
    Image paint = copyOf(blank);
    std::vector<Image> states;
    states.push_back(copyOf(paint));
    for (int s = 0; s < c.strokes; ++s) {
      Image next = copyOf(paint);
      next(s % 64, (s / 64) * 20) = Tuple4b(uint8_t(s), 0, 0, 0);
      ASSERT_TRUE(history.record(paint, next));
      paint = std::move(next);
      states.push_back(copyOf(paint));
      ASSERT_LE(history.undoSteps(), c.maxStrokes);
      ASSERT_TRUE(history.bytes() <= c.maxBytes || history.undoSteps() == 1);
    }
    EXPECT_EQ(history.undoSteps(), c.kept) << c.maxStrokes << " " << c.maxBytes;
    EXPECT_EQ(history.bytes(), size_t(c.kept) * oneBlock);
    // What is kept undoes exactly; then there is nothing more.
    for (int k = 1; k <= c.kept; ++k) {
      ASSERT_TRUE(history.undo(paint));
      ASSERT_TRUE(same(paint, states[states.size() - 1 - size_t(k)]));
    }
    EXPECT_FALSE(history.undo(paint));
  }
}

TEST(PaintHistory, RegionsLimitTheBlocksComparedToThoseTheyMeet) {
  // Two changes, one in a block the region meets (its block's edge), one outside.
  const Image before = startImage(70, 50);
  Image after = copyOf(before);
  after(33, 20) = Tuple4b(1, 2, 3, 4);
  after(60, 45) = Tuple4b(5, 6, 7, 8);
  PaintHistory history(10, size_t(1) << 20);
  ASSERT_TRUE(history.record(before, after, Regions{{40, 17, 3, 2}}));
  Image paint = copyOf(after);
  ASSERT_TRUE(history.undo(paint));
  EXPECT_EQ(paint(33, 20), before(33, 20));
  EXPECT_EQ(paint(60, 45), after(60, 45));
  EXPECT_FALSE(history.record(before, after, Regions{{0, 0, 16, 16}}));
}

TEST(PaintHistory, MapsOfAnotherSizeAreRefused) {
  PaintHistory history(8, 1 << 20);
  Image a = startImage(20, 20), b = startImage(20, 21), c = startImage(20, 20);
  c(3, 3) = Tuple4b(9, 9, 9, 9);
  try {
    history.record(a, b);
    FAIL() << "no Fatal";
  } catch (const Vantor::Errors::Fatal& e) {
    EXPECT_STREQ(e.message(),
                 "PaintHistory::record - the paint was 20 x 20 before and 20 x 21 after");
  }
  ASSERT_TRUE(history.record(a, c));
  EXPECT_THROW(history.undo(b), Vantor::Errors::Fatal);
  EXPECT_EQ(history.undoSteps(), 1);
}

}  // namespace
