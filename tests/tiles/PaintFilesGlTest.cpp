// The paint map's files and its adaptive fix-up on a whole build: what s writes is
// the paint the user sees, l brings it back, refused files leave the paint as it was,
// and the fix-up on the GPU gives what the CPU step gives.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tests/tiles/TilesFixture.h"
#include "tiles/AdaptiveFixup.h"
#include "vantor/GPUTex/Tex2D.h"
#include "vantor/Image/ImageFormat.h"

namespace {

using Vantor::Image::ImageRGB;
using Vantor::Image::ImageRGBA;
using Vantor::Math::Tuple4b;
using Image = Vantor::Memory::Array2D<Tuple4b>;
namespace fs = std::filesystem;

// A hash colour per texel, alpha varying too, so that any moved or lost byte shows.
Image hashImage(int w, int h, uint32_t seed) {
  Image image;
  image.allocate(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t key = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u) ^ seed;
      key *= 2654435761u;
      image(x, y) =
          Tuple4b(uint8_t(key), uint8_t(key >> 8), uint8_t(key >> 16), uint8_t(key >> 24));
    }
  }
  return image;
}

void setPaint(CPaintTree& tree, const Image& image) { tree.paintMap().copyIntoPaint(image); }

Image shownPaint(CPaintTree& tree) {
  Image image;
  tree.paintMap().readPaint(image);
  return image;
}

bool sameImage(const Image& a, const Image& b) {
  if (a.xsize() != b.xsize() || a.ysize() != b.ysize()) return false;
  for (int i = 0; i < a.size(); ++i)
    if (a.raw()[i] != b.raw()[i]) return false;
  return true;
}

std::string fatalOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Vantor::Errors::Fatal& e) {
    return e.message();
  }
  return "no Fatal";
}

class PaintFiles : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_Built = tilestest::buildMesh(tilestest::box(0.23, 0.71), 5).release();
  }
  static void TearDownTestSuite() { delete s_Built; }
  std::string path(const char* name) { return testing::TempDir() + "quiltmap_paintfiles_" + name; }
  static tilestest::Built* s_Built;
};
tilestest::Built* PaintFiles::s_Built = nullptr;

TEST_F(PaintFiles, SaveWritesThePaintShownAndLoadBringsItBack) {
  CPaintTree& tree = *s_Built->tree;
  const int W = tree.paintRT(0)->width(), H = tree.paintRT(0)->height();
  const Image painted = hashImage(W, H, 1);
  setPaint(tree, hashImage(W, H, 2));
  setPaint(tree, painted);  // the other target now holds the older paint

  const std::string file = path("paintmap.png");
  tree.paintMap().save(file.c_str());
  Vantor::Memory::Pointer<ImageRGBA> saved = Vantor::Image::loadImage<ImageRGBA>(file.c_str());
  ASSERT_TRUE(sameImage(saved->pixels(), painted)) << "the file is not the paint shown";

  setPaint(tree, hashImage(W, H, 3));
  tree.paintMap().load(file.c_str());
  EXPECT_TRUE(sameImage(shownPaint(tree), painted)) << "alpha and colours come back";

  // An RGB map (as * writes) loads with alpha 0.
  ImageRGB rgb(W, H, 0);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      for (int k = 0; k < 3; ++k) rgb.pixel(x, y)[k] = painted(x, y)[k];
  const std::string rgbFile = path("rgb.png");
  Vantor::Image::saveImage(rgbFile.c_str(), rgb);
  tree.paintMap().load(rgbFile.c_str());
  const Image back = shownPaint(tree);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      ASSERT_EQ(back(x, y), Tuple4b(painted(x, y)[0], painted(x, y)[1], painted(x, y)[2], 0));
  fs::remove(file);
  fs::remove(rgbFile);
}

TEST_F(PaintFiles, RefusedMapsLeaveThePaint) {
  CPaintTree& tree = *s_Built->tree;
  const int W = tree.paintRT(0)->width(), H = tree.paintRT(0)->height();
  const Image paint = hashImage(W, H, 4);
  setPaint(tree, paint);
  const int current = tree.currentRT();

  const std::string small = path("small.png"), grey = path("grey.png"), broken = path("broken.png");
  Vantor::Image::saveImage(small.c_str(), ImageRGBA(W / 2, H, 9));
  Vantor::Image::saveImage(grey.c_str(), Vantor::Image::ImageL8(W, H, 9));
  Vantor::Image::saveImage(broken.c_str(), ImageRGBA(W, H, 9));
  fs::resize_file(broken, fs::file_size(broken) / 2);
  // A header of 30000 x 30000 on the small map's pixel data: refused before any row is
  // decoded.
  const std::string huge = path("huge.png");
  {
    std::ifstream in(small, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    for (int at : {16, 20}) {
      const uint32_t side = 30000;
      for (int b = 0; b < 4; ++b) bytes[size_t(at + b)] = char(side >> (24 - 8 * b));
    }
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17));
    for (int b = 0; b < 4; ++b) bytes[size_t(29 + b)] = char(crc >> (24 - 8 * b));
    std::ofstream(huge, std::ios::binary) << bytes;
  }

  const std::string sizes = std::to_string(W / 2) + " x " + std::to_string(H) +
                            ", the paint map is " + std::to_string(W) + " x " + std::to_string(H);
  struct Case {
    std::string file, message;
  };
  const Case cases[] = {
      {small, "PaintMap::load - " + small + " is " + sizes},
      {grey, "PaintMap::load - " + grey +
                 " is an 8-bit grey image; a paint map is an 8-bit RGB or RGBA PNG image"},
      {huge, "PaintMap::load - " + huge + " is 30000 x 30000, the paint map is "},
      {broken, "ImageFormat_PNG::load - damaged PNG file (" + broken + ": "},
      {path("missing.png"), "ImageFormat_PNG::load - cannot open " + path("missing.png")},
  };
  for (const Case& c : cases) {
    const std::string m = fatalOf([&] { tree.paintMap().load(c.file.c_str()); });
    EXPECT_EQ(m.rfind(c.message, 0), 0u) << m;
    EXPECT_EQ(tree.currentRT(), current) << c.file;
    EXPECT_TRUE(sameImage(shownPaint(tree), paint)) << c.file;
  }
  for (const std::string& f : {small, grey, broken, huge}) fs::remove(f);
}

// Tiles of one density wherever the sampling grid resolves the finest cells, as the
// program always has it; a coarse grid makes the finer cells' tiles denser.
TEST(PaintFixup, OnTheGpuItIsTheStepOfEveryTile) {
  std::unique_ptr<tilestest::Built> built = tilestest::buildMesh(tilestest::box(0.23, 0.71), 5, 16);
  CPaintTree& tree = *built->tree;
  const int W = tree.paintRT(0)->width(), H = tree.paintRT(0)->height();
  const Image paint = hashImage(W, H, 5);
  setPaint(tree, paint);

  // The expected result: every leaf owning a tile, stepped on the CPU.
  Image expected = hashImage(W, H, 5);
  std::map<int, int> densities;
  for (const auto& entry : tree.tileManager().tiles()) {
    ++densities[tileDensity(entry.second)];
    tree.fixupTile(entry.first, expected);
  }
  ASSERT_GT(densities.size(), 1u) << "the build needs tiles of several densities";

  testing::internal::CaptureStderr();
  tree.fixupAdaptivePaint();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("fixup up adaptive paint map  ", 0), 0u) << err;
  const Image result = shownPaint(tree);
  EXPECT_TRUE(sameImage(result, expected));

  // Changed texels lie only in tiles with a coarser neighbour, and some do change.
  int changed = 0;
  for (const auto& entry : tree.tileManager().tiles()) {
    const TileInfo& t = entry.second;
    std::vector<LeafRef> overlapping;
    tree.root()->collectLeavesInBox(
        entry.first.node->childBox(entry.first.ijk[0], entry.first.ijk[1], entry.first.ijk[2]),
        overlapping);
    bool coarser = false;
    for (const LeafRef& o : overlapping) {
      const auto found = tree.tileManager().tiles().find(o);
      if (found != tree.tileManager().tiles().end() && tileDensity(found->second) < tileDensity(t))
        coarser = true;
    }
    for (int f = 0; f < 6; ++f) {
      if ((t.leaf.fid & (1 << f)) == 0) continue;
      for (int j = 0; j < t.size; ++j) {
        for (int k = 0; k < t.size; ++k) {
          const int x = t.x + f * t.size + k, y = t.y + j;
          if (result(x, y) == paint(x, y)) continue;
          ASSERT_TRUE(coarser) << "tile at " << t.x << ", " << t.y << " has no coarser neighbour";
          ++changed;
        }
      }
    }
  }
  EXPECT_GT(changed, 0);
  std::printf("densities:");
  for (const auto& d : densities) std::printf(" %d (%d tiles)", d.first, d.second);
  std::printf("; %d texels resampled\n", changed);
}

}  // namespace
