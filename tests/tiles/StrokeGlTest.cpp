// Brush strokes on a whole build of a box symmetric about x = 0.5: several dabs in one
// stroke paint what as many one-dab strokes paint, opacity does not build up where
// dabs overlap, the soft brush falls off between its hardness radius and its radius,
// undo and redo give back every state, the eyedropper reads the painted colour and a
// mirrored stroke paints the mirror image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/tiles/TilesFixture.h"

namespace {

using Vantor::Math::Tuple4b;
using Image = Vantor::Memory::Array2D<Tuple4b>;

class Stroke : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_Built = tilestest::buildMesh(tilestest::box(0.23, 0.77), 5).release();
  }
  static void TearDownTestSuite() { delete s_Built; }
  void SetUp() override {
    tree().paintMap().endStroke();
    setUniform(Tuple4b(0, 0, 0, 0));
  }
  static CPaintTree& tree() { return *s_Built->tree; }

  // Every texel (colour, alpha 255 on valid texels, 0 elsewhere).
  static void setUniform(const Tuple4b& colour) {
    const int W = tree().tileMap().xsize();
    Image image;
    image.allocate(W, W);
    for (int y = 0; y < W; ++y)
      for (int x = 0; x < W; ++x)
        image(x, y) = Tuple4b(colour[0], colour[1], colour[2], valid(x, y) ? 255 : 0);
    tree().paintMap().copyIntoPaint(image);
  }
  static bool valid(int x, int y) { return float(tree().maps().texelAt(x, y)[3]) > 0.5f; }
  static double distanceTo(int x, int y, const DabCentre& c) {
    double d = 0;
    for (int a = 0; a < 3; ++a) {
      const double e = double(float(tree().tileMap()(x, y)[a])) - c[a];
      d += e * e;
    }
    return std::sqrt(d);
  }
  static Image shown() {
    Image image;
    tree().paintMap().readPaint(image);
    return image;
  }
  // Target i read back; outside a stroke both hold the paint that is shown.
  static Image target(int i) {
    Image image;
    tree().paintMap().target(i)->readBack(image);
    return image;
  }
  // Each valid texel away from the sphere borders of `centres` (radius r), f(x, y,
  // nearest distance).
  static void forValid(const std::vector<DabCentre>& centres, double r,
                       const std::function<void(int, int, double)>& f) {
    for (int y = 0; y < tree().tileMap().ysize(); ++y) {
      for (int x = 0; x < tree().tileMap().xsize(); ++x) {
        if (!valid(x, y)) continue;
        double nearest = 1e9;
        for (const DabCentre& c : centres) nearest = std::min(nearest, distanceTo(x, y, c));
        if (std::abs(nearest - r) < 1e-5) continue;
        f(x, y, nearest);
      }
    }
  }
  static bool same(const Image& a, const Image& b) {
    if (a.xsize() != b.xsize() || a.ysize() != b.ysize()) return false;
    for (int i = 0; i < a.size(); ++i)
      if (a.raw()[i] != b.raw()[i]) return false;
    return true;
  }
  static tilestest::Built* s_Built;
};
tilestest::Built* Stroke::s_Built = nullptr;

// Dabs along the -X face (x = 0.23), closer together than their radius.
const std::vector<DabCentre> kPath = {
    {0.23, 0.40, 0.40}, {0.23, 0.44, 0.42}, {0.23, 0.48, 0.44}, {0.23, 0.52, 0.46}};
constexpr double kRadius = 0.06;

TEST_F(Stroke, HardOpaqueDabsOfOneStrokePaintWhatOneDabStrokesPaint) {
  PaintMap& paint = tree().paintMap();
  setUniform(Tuple4b(10, 20, 30, 0));
  for (const DabCentre& c : kPath)
    paint.paintStroke(Brush{{c[0], c[1], c[2]}, kRadius, {255, 0, 128}});
  const Image oneByOne = shown();

  setUniform(Tuple4b(10, 20, 30, 0));
  paint.paintDabs(Brush{{0, 0, 0}, kRadius, {255, 0, 128}}, {kPath[0], kPath[1]}, MirrorPlane{});
  paint.paintDabs(Brush{{0, 0, 0}, kRadius, {255, 0, 128}}, {kPath[2], kPath[3]}, MirrorPlane{});
  paint.endStroke();
  const Image stroke = shown();
  EXPECT_TRUE(same(oneByOne, stroke));
  int inside = 0;
  forValid(kPath, kRadius, [&](int x, int y, double d) {
    ASSERT_EQ(stroke(x, y), d < kRadius ? Tuple4b(255, 0, 128, 255) : Tuple4b(10, 20, 30, 255));
    inside += d < kRadius;
  });
  EXPECT_GT(inside, 100);
}

TEST_F(Stroke, HalfOpacityGivesTheHalfwayColourWhereDabsOverlapAndNowhereMore) {
  PaintMap& paint = tree().paintMap();
  Brush brush{{0, 0, 0}, kRadius, {255, 255, 255}};
  brush.opacity = 0.5;
  // Over two frames' passes and with more dabs than one pass takes.
  std::vector<DabCentre> many;
  for (int i = 0; i < 40; ++i) many.push_back(kPath[size_t(i) % 2]);
  paint.paintDabs(brush, many, MirrorPlane{});
  paint.paintDabs(brush, {kPath[1], kPath[2], kPath[3]}, MirrorPlane{});
  paint.endStroke();
  const Image image = shown();
  int inside = 0;
  forValid(kPath, kRadius, [&](int x, int y, double d) {
    const Tuple4b got = image(x, y);
    if (d < kRadius) {
      ++inside;
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(int(got[c]), 128, 1) << x << " " << y;
    } else {
      ASSERT_EQ(got, Tuple4b(0, 0, 0, 255)) << x << " " << y;
    }
  });
  EXPECT_GT(inside, 100);

  // A second stroke over the first builds up again: (255 + 128) / 2.
  paint.paintDabs(brush, {kPath[0]}, MirrorPlane{});
  paint.endStroke();
  const Image second = shown();
  forValid({kPath[0]}, kRadius, [&](int x, int y, double d) {
    if (d < kRadius) {
      ASSERT_NEAR(int(second(x, y)[0]), 191, 1);
    }
  });
}

TEST_F(Stroke, SoftBrushIsFullInsideTheHardnessRadiusAndFallsOffToTheRadius) {
  PaintMap& paint = tree().paintMap();
  Brush brush{{0, 0, 0}, kRadius, {255, 255, 255}};
  brush.hardness = 0.5;
  paint.paintDabs(brush, {kPath[0]}, MirrorPlane{});
  paint.endStroke();
  const Image image = shown();
  int between = 0;
  forValid({kPath[0]}, kRadius, [&](int x, int y, double d) {
    const int v = image(x, y)[0];
    if (d < 0.5 * kRadius - 1e-5) {
      ASSERT_EQ(v, 255);
    } else if (d > kRadius) {
      ASSERT_EQ(v, 0);
    } else if (d > 0.5 * kRadius + 1e-5) {
      // 1 - smoothstep between the two radii.
      const double t = (d - 0.5 * kRadius) / (0.5 * kRadius);
      const double want = 255.0 * (1.0 - t * t * (3.0 - 2.0 * t));
      ASSERT_NEAR(v, want, 2.0) << d;
      ++between;
    }
  });
  EXPECT_GT(between, 20);
}

TEST_F(Stroke, UndoAndRedoGiveBackEveryStateOfStrokesAndLoads) {
  PaintMap& paint = tree().paintMap();
  const int before = paint.history().undoSteps();
  std::vector<Image> states;
  states.push_back(shown());
  Brush brush{{0, 0, 0}, kRadius, {0, 0, 0}};
  for (int s = 0; s < 12; ++s) {
    brush.color[0] = uint8_t(20 * s + 10);
    brush.hardness = (s % 3) / 2.0;
    brush.opacity = 1.0 - (s % 4) * 0.2;
    const DabCentre c = {0.23, 0.35 + 0.025 * s, 0.3 + 0.03 * (s % 5)};
    paint.paintDabs(brush, {c, DabCentre{0.23, c[1] + 0.02, c[2]}},
                    s % 2 == 1 ? MirrorPlane{0, 0.5} : MirrorPlane{});
    paint.endStroke();
    states.push_back(shown());
  }
  // A load is one step too: here of a map saved six strokes ago.
  const std::string file = testing::TempDir() + "quiltmap_stroke_undo.png";
  tree().paintMap().copyIntoPaint(states[6]);
  paint.save(file.c_str());
  tree().paintMap().copyIntoPaint(states.back());
  paint.load(file.c_str());
  std::remove(file.c_str());
  states.push_back(shown());
  ASSERT_TRUE(same(states.back(), states[6]));
  ASSERT_EQ(paint.history().undoSteps() - before, int(states.size()) - 1);

  for (size_t i = states.size() - 1; i-- > 0;) {
    ASSERT_TRUE(paint.undo());
    ASSERT_TRUE(same(shown(), states[i])) << "undo to " << i;
    ASSERT_TRUE(same(target(0), target(1))) << "undo to " << i;
  }
  for (size_t i = 1; i < states.size(); ++i) {
    ASSERT_TRUE(paint.redo());
    ASSERT_TRUE(same(shown(), states[i])) << "redo to " << i;
    ASSERT_TRUE(same(target(0), target(1))) << "redo to " << i;
  }
  EXPECT_FALSE(paint.redo());
  ASSERT_TRUE(paint.undo());
  ASSERT_TRUE(paint.undo());
  // Undo ends a stroke in progress first, then takes it back.
  paint.paintDabs(brush, {kPath[0]}, MirrorPlane{});
  ASSERT_TRUE(paint.undo());
  EXPECT_TRUE(same(shown(), states[states.size() - 3]));
  EXPECT_EQ(paint.history().redoSteps(), 1);
  paint.paintDabs(brush, {kPath[1]}, MirrorPlane{});
  paint.endStroke();
  EXPECT_EQ(paint.history().redoSteps(), 0);
}

TEST_F(Stroke, EyedropperReadsTheColourPaintedThere) {
  PaintMap& paint = tree().paintMap();
  setUniform(Tuple4b(7, 8, 9, 0));
  paint.paintStroke(Brush{{0.23, 0.5, 0.5}, kRadius, {200, 100, 50}});
  struct Case {
    double p[3];
    Tuple4b want;
  } const kCases[] = {{{0.23, 0.5, 0.5}, Tuple4b(200, 100, 50, 255)},
                      {{0.23, 0.5 + 0.8 * kRadius, 0.5}, Tuple4b(200, 100, 50, 255)},
                      {{0.77, 0.5, 0.5}, Tuple4b(7, 8, 9, 255)},
                      {{0.5, 0.77, 0.3}, Tuple4b(7, 8, 9, 255)}};
  for (const Case& c : kCases) {
    Tuple4b got;
    ASSERT_TRUE(tree().paintColorAt(c.p, got));
    EXPECT_EQ(got, c.want) << c.p[0] << " " << c.p[1] << " " << c.p[2];
  }
}

TEST_F(Stroke, MirroredStrokePaintsTheMirrorImageOfItsTexels) {
  const std::vector<DabCentre> path = {kPath[0], kPath[2], {0.3, 0.77, 0.5}};
  for (const MirrorPlane plane : {MirrorPlane{0, 0.5}, MirrorPlane{1, 0.62}, MirrorPlane{2, 0.4}}) {
    PaintMap& paint = tree().paintMap();
    setUniform(Tuple4b(0, 0, 0, 0));
    paint.paintDabs(Brush{{0, 0, 0}, kRadius, {0, 255, 0}}, path, plane);
    paint.endStroke();
    const Image image = shown();
    std::vector<DabCentre> both = path;
    for (const DabCentre& c : path) both.push_back(plane.image(c));
    int left = 0, right = 0, painted = 0;
    forValid(both, kRadius, [&](int x, int y, double d) {
      ASSERT_EQ(image(x, y), d < kRadius ? Tuple4b(0, 255, 0, 255) : Tuple4b(0, 0, 0, 255))
          << "plane " << plane.axis << " at " << plane.offset;
      if (d < kRadius) (float(tree().tileMap()(x, y)[0]) < 0.5f ? left : right) += 1;
      if (d < kRadius) ++painted;
    });
    EXPECT_GT(painted, 200) << "plane " << plane.axis;
    // The box's tiles are symmetric about x = 0.5: as many texels on either side.
    if (plane.axis == 0) {
      EXPECT_EQ(left, right);
    }
  }
}

}  // namespace
