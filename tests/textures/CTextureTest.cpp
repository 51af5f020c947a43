/*
 * Checks how a CTexture gains an alpha channel, from a key colour or from another texture's red,
 * and who owns the pixels afterwards. The textures hold a few pixels, so results are compared byte
 * by byte.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "textures/CTexture.h"
#include "vantor/Errors/LibraryErrors.h"

TEST(TextureAlpha, KeyColourWithTolerance) {
  // Key (0, 0, 0), tolerance 10: (10, 10, 10) is keyed out, (11, 0, 0) is not.
  uint8_t rgb[] = {10, 10, 10, 11, 0, 0, 0, 0, 0, 3, 20, 5};
  CTexture t("key", 4, 1, false);
  std::memcpy(t.data(), rgb, sizeof rgb);
  t.computeAlpha(0, 0, 0, 10);
  ASSERT_TRUE(t.alpha());
  // Pixel (3, 20, 5) stays opaque because one channel, 20, is beyond the tolerance.
  const uint8_t expected[] = {10, 10, 10, 0, 11, 0, 0, 255, 0, 0, 0, 0, 3, 20, 5, 255};
  EXPECT_EQ(std::memcmp(t.data(), expected, sizeof expected), 0);

  // The key is (1, 2, 3) and the leading 0 the tolerance, so one step in blue already gives 255.
  const alpha_color exact(0, 1, 2, 3);
  EXPECT_EQ(exact(1, 2, 3), 0);
  EXPECT_EQ(exact(1, 2, 4), 255);
}

TEST(TextureAlpha, AlphaFromTheRedOfAnotherTexture) {
  CTexture t("t", 2, 1, false);
  const uint8_t colours[] = {0, 0, 0, 9, 9, 9};
  std::memcpy(t.data(), colours, sizeof colours);
  CTexture map("map", 2, 1, true);
  const uint8_t reds[] = {77, 1, 1, 1, 33, 2, 2, 2};
  std::memcpy(map.data(), reds, sizeof reds);
  t.loadAlpha(map);
  ASSERT_TRUE(t.alpha());
  EXPECT_EQ(t.pixel(0, 0)[3], 77);
  EXPECT_EQ(t.pixel(1, 0)[3], 33);
  EXPECT_EQ(t.pixel(1, 0)[0], 9);

  // 1 x 2 has as many pixels as 2 x 1, so comparing pixel counts would not catch this.
  CTexture other("other", 1, 2, false);
  try {
    t.loadAlpha(other);
    ADD_FAILURE() << "no CCorbelException";
  } catch (const CCorbelException& e) {
    EXPECT_STREQ(e.message(), "Alpha map and texture should have same size !");
  }
}

TEST(Texture, AReferenceTextureCannotBeUnloadedButCanBeKeyed) {
  uint8_t pixels[] = {0, 0, 0, 5, 6, 7};
  CTexture ref("ref", pixels, 2, 1, false);
  try {
    ref.unload();
    ADD_FAILURE() << "no CCorbelException";
  } catch (const CCorbelException& e) {
    EXPECT_STREQ(e.message(),
                 "Cannot unload a reference texture: it is not the texture object that has "
                 "loaded data !");
  }
  // Keying copies: the caller's pixels stay, the texture owns the new ones.
  ref.computeAlpha(0, 0, 0, 0);
  EXPECT_NE(ref.data(), pixels);
  EXPECT_EQ(pixels[3], 5);
  EXPECT_EQ(ref.pixel(1, 0)[3], 255);
  // This threw before keying and works now that the texture holds its own copy.
  ref.unload();
  EXPECT_EQ(ref.data(), nullptr);
}
