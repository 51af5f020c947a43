/*
 * Checks the TGA and PPM readers, and the loader that picks between them, on files the tests write
 * into the temporary folder. Good files must decode to known pixels; bad ones must end in a
 * CCorbelException whose text is compared. The readers print a line to stderr, so most loads run
 * under a capture, which has to be fetched before the next one starts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "tests/textures/TextureFileTest.h"
#include "textures/CTexturePPM.h"
#include "textures/CTextureTGA.h"
#include "textures/TextureFiles.h"
#include "vantor/Errors/LibraryErrors.h"

using texturetest::Bytes;
using texturetest::writeFile;

namespace {

// The reference image, 3 x 2, top row first: no two pixels and no two channels alike.
constexpr int kW = 3, kH = 2;
// The pixel part runs from 1 to 6 and each channel adds 40, so the ranges never overlap: green of
// (1, 1) is 45, and the largest value, alpha of (2, 1), is 126.
uint8_t channel(int x, int y, int c) { return uint8_t(1 + x + 3 * y + 40 * c); }

// A TGA of the reference image stored in the order `descriptor` announces.
Bytes tga(uint8_t descriptor, int depth = 24, uint8_t type = 2) {
  // The header takes 18 bytes: the ID length 3 comes first, the colour map flag is byte 1, and
  // width and height are little-endian pairs at bytes 12 and 14.
  Bytes b = {3, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0, kW, 0, kH, 0, uint8_t(depth), descriptor};
  b.insert(b.end(), {'i', 'd', '!'});  // the image ID, skipped
  // Without 0x20 the bottom row is stored first; with 0x10 each row runs from the right.
  // Descriptor 0 therefore starts with pixel (0, 1), and 0x30 with (2, 0).
  const bool bottomUp = !(descriptor & 0x20), rightToLeft = descriptor & 0x10;
  for (int row = 0; row < kH; ++row) {
    for (int col = 0; col < kW; ++col) {
      const int x = rightToLeft ? kW - 1 - col : col, y = bottomUp ? kH - 1 - row : row;
      b.insert(b.end(), {channel(x, y, 2), channel(x, y, 1), channel(x, y, 0)});  // BGR
      // Only depth 32 changes the pixel size; a file marked 16 bits still gets three bytes a
      // pixel, enough for the case that expects its header to be refused.
      if (depth == 32) b.push_back(channel(x, y, 3));
    }
  }
  return b;
}

// Returns the message of the CCorbelException that `f` throws, or a text no test expects from a
// failing load, so a missing exception fails the comparison. Exceptions of other types pass
// through.
std::string corbelMessage(const std::function<void()>& f) {
  try {
    f();
  } catch (const CCorbelException& e) {
    return e.message();
  }
  return "(no CCorbelException)";
}

// A failed ASSERT leaves only this function, not the calling test, but it keeps the loops from
// reading pixels of an image with the wrong size.
void expectReferenceImage(const CTexture& t, int bpp) {
  ASSERT_EQ(t.width(), kW);
  ASSERT_EQ(t.height(), kH);
  ASSERT_EQ(t.bytesPerPixel(), bpp);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      for (int c = 0; c < bpp; ++c) {
        EXPECT_EQ(t.pixel(x, y)[c], channel(x, y, c)) << x << "," << y << " channel " << c;
      }
    }
  }
}

}  // namespace

TEST(TextureTGA, EveryOriginComesOutTopLeft) {
  testing::internal::CaptureStderr();
  for (const uint8_t descriptor : {0x00, 0x20, 0x10, 0x30}) {
    SCOPED_TRACE(descriptor);
    CTextureTGA t(writeFile("orient.tga", tga(descriptor)).c_str());
    EXPECT_FALSE(t.alpha());
    expectReferenceImage(t, 3);
  }
  // 0x28 joins the bit for top row first, 0x20, with 8, the number of alpha bits.
  CTextureTGA rgba(writeFile("rgba.tga", tga(0x28, 32)).c_str());
  expectReferenceImage(rgba, 4);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Loading TGA image "), std::string::npos);
}

TEST(TextureTGA, ReportsTheLoadLine) {
  const std::string path = writeFile("line.tga", tga(0x20, 32));
  testing::internal::CaptureStderr();
  CTextureTGA t(path.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Loading TGA image " + path + " 3x2 RGBA\n");
}

TEST(TextureTGA, RejectsOtherFormatsAndBadSizes) {
  struct Case {
    const char* what;
    Bytes file;
    const char* reason;
  };
  Bytes negative = tga(0x20);
  // Byte 13 is the high byte of the width: 0xff03 is 65283, and as a signed 16-bit value 65283 -
  // 65536 = -253.
  negative[13] = 0xff;  // width -253
  Bytes colourMapped = tga(0x20);
  colourMapped[1] = 1;
  Bytes huge = tga(0x20);
  huge[12] = huge[13] = huge[14] = 0x7f;  // 32639 x 127 promised, 6 pixels given
  const Case cases[] = {
      {"run-length encoded", tga(0x20, 24, 10), " (bad file format)"},
      {"colour mapped", colourMapped, " (bad file format)"},
      {"16 bits", tga(0x20, 16), " (bad file format)"},
      {"negative width", negative, " (bad size -253x2)"},
      {"more pixels than the file holds", huge, " (file too short)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = writeFile("bad.tga", c.file);
    EXPECT_EQ(corbelMessage([&] { CTextureTGA t(path.c_str()); }),
              "Unable to load tga " + path + c.reason);
  }
  // A file that cannot be opened is reported without a reason in brackets.
  EXPECT_EQ(corbelMessage([] { CTextureTGA t("/nonexistent/x.tga"); }),
            "Unable to load tga /nonexistent/x.tga");
}

TEST(TexturePPM, ReadsGreyRgbAndRgba) {
  testing::internal::CaptureStderr();
  // P6 with two comment lines: 4 x 2 pixels, 24 bytes.
  Bytes rgb = texturetest::concat({}, "P6\n# one\n# two\n4 2\n255\n");
  for (int i = 0; i < 24; ++i) rgb.push_back(uint8_t(i + 1));
  rgb.push_back(99);  // past the pixels: not read
  CTexturePPM p6(writeFile("rgb.ppm", rgb).c_str());
  ASSERT_EQ(p6.width(), 4);
  ASSERT_EQ(p6.height(), 2);
  EXPECT_FALSE(p6.alpha());
  // The last byte of the image, at (1 * 4 + 3) * 3 + 2 = 23, holds 24.
  EXPECT_EQ(p6.pixel(3, 1)[2], 24);
  EXPECT_EQ(p6.pixel(1, 0)[0], 4);

  // The grey byte goes into all four channels, alpha included.
  CTexturePPM p5(writeFile("grey.ppm", texturetest::concat({}, "P5\n2 1\n255\n\x10\x20")).c_str());
  ASSERT_TRUE(p5.alpha());
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(p5.pixel(0, 0)[c], 0x10);
    EXPECT_EQ(p5.pixel(1, 0)[c], 0x20);
  }

  // P7 has the same short header as P6 here, not the named fields of Netpbm's PAM; two pixels of
  // four bytes take the eight letters.
  CTexturePPM p7(writeFile("rgba.ppm", texturetest::concat({}, "P7\n1 2\n255\nabcdefgh")).c_str());
  ASSERT_TRUE(p7.alpha());
  EXPECT_EQ(std::memcmp(p7.data(), "abcdefgh", 8), 0);
  testing::internal::GetCapturedStderr();
}

TEST(TexturePPM, ReportsTheLoadLine) {
  const std::string path = writeFile("line.ppm", texturetest::concat({}, "P5\n2 1\n255\nab"));
  testing::internal::CaptureStderr();
  CTexturePPM t(path.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Loading PPM image type 5 " + path + " 2x1\n");
}

TEST(TexturePPM, RejectsBadHeaders) {
  struct Case {
    const char* header;
    const char* reason;
  };
  // In the fourth case the 255 on the next line must not be taken as the missing height. The last
  // one promises 30000 x 30000 x 3 = 2700000000 bytes, more than a signed 32-bit int can hold.
  const Case cases[] = {
      {"Q6\n1 1\n255\nabc", " (bad id)"},
      {"P3\n1 1\n255\n1 2 3", " (unsupported type 3)"},
      {"P\n1 1\n255\nabc", " (bad id)"},
      {"P6\n1\n255\nabc", " (bad size)"},
      {"P6\n-1 1\n255\nabc", " (bad size)"},
      {"P6\n1 1\n65535\nabcdef", " (bad maximum value)"},
      {"P6\n30000 30000\n255\nabc", " (file too short)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const std::string path = writeFile("bad.ppm", texturetest::concat({}, c.header));
    testing::internal::CaptureStderr();
    EXPECT_EQ(corbelMessage([&] { CTexturePPM t(path.c_str()); }),
              "Unable to load ppm " + path + c.reason);
    testing::internal::GetCapturedStderr();
  }
}

// Every prefix of a valid file fails with the reader's own error, never a crash (the
// sanitizers watch the reads).
TEST(TextureFiles, EveryPrefixFailsCleanly) {
  Bytes ppm = texturetest::concat({}, "P6\n# comment\n3 2\n255\n");
  // 3 x 2 pixels of three bytes are exactly 18, so losing even the last byte leaves the image
  // short.
  for (int i = 0; i < 18; ++i) ppm.push_back(uint8_t(i));
  const struct {
    const char* name;
    Bytes file;
    const char* prefix;
  } files[] = {{"cut.tga", tga(0x20, 32), "Unable to load tga "},
               {"cut.ppm", ppm, "Unable to load ppm "}};
  for (const auto& f : files) {
    for (size_t n = 0; n < f.file.size(); ++n) {
      SCOPED_TRACE(std::string(f.name) + " cut to " + std::to_string(n));
      const std::string path = writeFile(f.name, Bytes(f.file.begin(), f.file.begin() + n));
      testing::internal::CaptureStderr();
      // rfind from position 0 matches only at the start, which leaves the reason after the path
      // open, as it can depend on where the cut falls.
      EXPECT_EQ(corbelMessage([&] { loadTexture(path.c_str()); }).rfind(f.prefix + path, 0), 0u);
      testing::internal::GetCapturedStderr();
    }
    // The whole file has to load, or the failures above could come from a bad sample.
    testing::internal::CaptureStderr();
    EXPECT_EQ(loadTexture(writeFile(f.name, f.file).c_str())->width(), 3);
    testing::internal::GetCapturedStderr();
  }
}

TEST(TextureFiles, PicksTheReaderByExtensionInAnyCase) {
  testing::internal::CaptureStderr();
  const std::string upper = writeFile("UPPER.TGA", tga(0x20));
  EXPECT_NE(dynamic_cast<CTextureTGA*>(loadTexture(upper.c_str()).get()), nullptr);
  const std::string ppm = writeFile("mixed.PpM", texturetest::concat({}, "P5\n1 1\n255\nx"));
  EXPECT_NE(dynamic_cast<CTexturePPM*>(loadTexture(ppm.c_str()).get()), nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(corbelMessage([] { loadTexture("picture.png"); }),
            "(load) Unknown file type (picture.png)");
  // A bare "tga" has no dot, so it does not count as an extension.
  EXPECT_EQ(corbelMessage([] { loadTexture("tga"); }), "(load) Unknown file type (tga)");
}

TEST(TextureFiles, PathAdapterTurnsSeparatorsAndRefusesLongNames) {
  EXPECT_STREQ(OSAdapter("a\\b/c"), "a/b/c");
  // 1023 characters is the longest name accepted; with the closing null that makes 1024 bytes.
  EXPECT_STREQ(OSAdapter(std::string(1023, 'x').c_str()), std::string(1023, 'x').c_str());
  EXPECT_EQ(corbelMessage([] { OSAdapter(std::string(1024, 'x').c_str()); }),
            "OSAdapter::String too long");
}
