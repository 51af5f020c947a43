// The layers of the paint on a whole build of a box: the composite the user sees is
// the CPU blend of random layers in every mode, also after a stroke brought it up to
// date over the texels it touched; every layer operation is undone and redone texel for
// texel; back to one plain layer, the picture is the layer itself again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/tiles/TilesFixture.h"

namespace {

using Vantor::Math::Tuple4b;
using Image = Vantor::Memory::Array2D<Tuple4b>;

class Layers : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_Built = tilestest::buildMesh(tilestest::box(0.23, 0.77), 4).release();
  }
  static void TearDownTestSuite() { delete s_Built; }
  // Back to the one layer the build made, its paint the initial one, no undo step.
  void SetUp() override {
    PaintMap& paint = map();
    while (paint.layers().count() > 1) {
      paint.selectLayer(paint.layers().count() - 1);
      paint.deleteLayer();
    }
    paint.setLayerSettings(0, plainSettings());
    paint.copyIntoPaint(paint.layers().ground());
    paint.clearHistory();
  }
  static PaintMap& map() { return s_Built->tree->paintMap(); }
  static LayerSettings plainSettings() {
    LayerSettings s = map().layers().settings(0);
    s.opacity = 1.0;
    s.visible = true;
    s.mode = BlendMode::Normal;
    return s;
  }
  static Image composite() {
    Image image;
    map().readPaint(image);
    return image;
  }
  static Image random(std::mt19937& rng, bool withAlpha) {
    const int W = map().target(0)->width(), H = map().target(0)->height();
    Image image;
    image.allocate(W, H);
    std::uniform_int_distribution<int> level(0, 255);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        image(x, y) = Tuple4b(uint8_t(level(rng)), uint8_t(level(rng)), uint8_t(level(rng)),
                              withAlpha ? uint8_t(level(rng)) : 255);
    return image;
  }
  // The largest difference of a colour channel.
  static int worstDifference(const Image& a, const Image& b) {
    int worst = 0;
    for (int y = 0; y < a.ysize(); ++y)
      for (int x = 0; x < a.xsize(); ++x)
        for (int c = 0; c < 3; ++c)
          worst = std::max(worst, std::abs(int(a(x, y)[c]) - int(b(x, y)[c])));
    return worst;
  }
  // Everything the layers are: names, the current one, every layer's paint, the picture.
  struct State {
    std::vector<std::string> names;
    int current = 0;
    std::vector<Image> paint;
    Image shown;
  };
  static State state() {
    State s;
    const PaintLayers& layers = map().layers();
    for (int i = 0; i < layers.count(); ++i) {
      s.names.push_back(layers.settings(i).name);
      s.paint.push_back(layers.read(i));
    }
    s.current = layers.current();
    s.shown = composite();
    return s;
  }
  static testing::AssertionResult sameState(const State& a, const State& b) {
    if (a.names != b.names) return testing::AssertionFailure() << "other layers";
    if (a.current != b.current) return testing::AssertionFailure() << "other current layer";
    for (size_t i = 0; i < a.paint.size(); ++i)
      if (!same(a.paint[i], b.paint[i])) return testing::AssertionFailure() << "layer " << i;
    if (!same(a.shown, b.shown)) return testing::AssertionFailure() << "other picture";
    return testing::AssertionSuccess();
  }
  // A brush of radius 0.15 in colour (r, g, b) at the point of the first valid texel.
  static Brush brushAtValidTexel(uint8_t r, uint8_t g, uint8_t b) {
    const auto& maps = s_Built->tree->maps();
    for (int y = 0; y < maps.tileMap.ysize(); ++y) {
      for (int x = 0; x < maps.tileMap.xsize(); ++x) {
        const TileTexel& t = maps.tileMap(x, y);
        if (!(float(t[3]) > 0.5f)) continue;
        return Brush{{float(t[0]), float(t[1]), float(t[2])}, 0.15, {r, g, b}};
      }
    }
    ADD_FAILURE() << "no valid texel";
    return Brush{};
  }
  static bool same(const Image& a, const Image& b) {
    return a.xsize() == b.xsize() && a.ysize() == b.ysize() &&
           std::equal(a.raw(), a.raw() + a.size(), b.raw());
  }
  static tilestest::Built* s_Built;
};
tilestest::Built* Layers::s_Built = nullptr;

TEST_F(Layers, TheCompositeIsTheCpuBlendOfRandomLayersInEveryMode) {
  std::mt19937 rng(7);
  PaintMap& paint = map();
  // The opaque bottom layer and four above it: every mode, opacities below 1, one hidden.
  struct {
    BlendMode mode;
    double opacity;
    bool visible;
  } const kLayers[] = {{BlendMode::Multiply, 0.8, true},
                       {BlendMode::Normal, 0.6, true},
                       {BlendMode::Add, 0.9, true},
                       {BlendMode::Normal, 1.0, false},
                       {BlendMode::Multiply, 1.0, true}};
  std::vector<Image> images;
  for (int i = 0; i < 5; ++i) {
    if (i > 0) paint.addLayer();
    images.push_back(random(rng, i > 0));
    paint.copyIntoPaint(images.back());
    LayerSettings s = paint.layers().settings(i);
    s.mode = kLayers[i].mode;
    s.opacity = kLayers[i].opacity;
    s.visible = kLayers[i].visible;
    paint.setLayerSettings(i, s);
  }
  // The current layer in the middle: the composite has layers below and above it.
  paint.selectLayer(2);
  std::vector<const Image*> layers;
  std::vector<LayerSettings> settings;
  for (int i = 0; i < 5; ++i) {
    layers.push_back(&images[size_t(i)]);
    settings.push_back(paint.layers().settings(i));
  }
  const Image expected = compositeLayers(paint.layers().ground(), layers, settings);
  EXPECT_LE(worstDifference(composite(), expected), 1);

  // A stroke on the current layer brings the composite up to date over its texels only:
  // the same picture as a composite made again over the whole map.
  const Image before = composite();
  paint.paintStroke(brushAtValidTexel(255, 0, 0));
  const Image stroked = composite();
  EXPECT_FALSE(same(stroked, before));
  paint.setLayerSettings(2, paint.layers().settings(2));
  EXPECT_TRUE(same(composite(), stroked));
}

TEST_F(Layers, EveryLayerOperationIsUndoneAndRedoneTexelForTexel) {
  PaintMap& paint = map();
  std::vector<State> states;
  states.push_back(state());
  const std::function<void()> kOperations[] = {
      [&] { paint.addLayer(); },
      [&] { paint.paintStroke(brushAtValidTexel(250, 10, 10)); },
      [&] { paint.duplicateLayer(); },
      [&] { paint.paintStroke(brushAtValidTexel(10, 250, 10)); },
      [&] { EXPECT_TRUE(paint.moveLayer(-1)); },
      [&] { EXPECT_TRUE(paint.moveLayer(1)); },
      [&] { EXPECT_TRUE(paint.mergeDown()); },
      [&] { paint.addLayer(); },
      [&] { paint.paintStroke(brushAtValidTexel(10, 10, 250)); },
      [&] { paint.clearLayer(); },
      [&] { EXPECT_TRUE(paint.deleteLayer()); },
      [&] { EXPECT_TRUE(paint.mergeDown()); },
  };
  for (const auto& operation : kOperations) {
    operation();
    states.push_back(state());
  }
  EXPECT_EQ(paint.layers().count(), 1);
  for (size_t i = states.size() - 1; i-- > 0;) {
    ASSERT_TRUE(paint.undo()) << "step " << i;
    EXPECT_TRUE(sameState(state(), states[i])) << "undone to step " << i;
  }
  EXPECT_FALSE(paint.undo());
  for (size_t i = 1; i < states.size(); ++i) {
    ASSERT_TRUE(paint.redo()) << "step " << i;
    EXPECT_TRUE(sameState(state(), states[i])) << "redone to step " << i;
  }
  EXPECT_FALSE(paint.redo());
}

TEST_F(Layers, OnePlainLayerIsShownAsThePaintItself) {
  PaintMap& paint = map();
  EXPECT_EQ(&paint.shown(), paint.target(1 - paint.currentRT()).raw());
  paint.addLayer();
  EXPECT_NE(&paint.shown(), paint.target(1 - paint.currentRT()).raw());
  paint.deleteLayer();
  EXPECT_EQ(&paint.shown(), paint.target(1 - paint.currentRT()).raw());
  EXPECT_FALSE(paint.deleteLayer());
  EXPECT_FALSE(paint.mergeDown());
  EXPECT_EQ(paint.layers().bytes(), 0u);
}

}  // namespace
