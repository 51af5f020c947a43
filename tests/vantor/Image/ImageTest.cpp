/*
 * Tests saving and loading of PNG images against independent evidence: libpng's simple reader and
 * writer, raw file bytes and the folder's contents. A computed pattern supplies the expected
 * bytes, and fatalOf turns a refusal into text that can be compared. The PngTest fixture gives
 * each test a folder of its own. The later tests provoke failures, with cut or damaged files,
 * missing permissions and a file size limit, and check that a save either replaces the target
 * completely or leaves the old file alone without stray temporaries.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <png.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vantor/Errors/Errors.h"
#include "vantor/Image/ImageFormat.h"
#include "vantor/Image/ImageFormat_PNG.h"
#include "vantor/Image/ReplacingFile.h"

using namespace Vantor::Image;
using Vantor::Errors::Fatal;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Channel k of pixel (x, y) of the 6 x 5 test image: an "F" lifted over a ramp, so
// a flipped row order, a wrong stride or swapped channels all change bytes.
uint8_t patternByte(int x, int y, int k) {
  // The long bar is in row 0, so here the letter stands upright with row 0 at the top.
  const bool f = x == 1 || (y == 0 && x < 5) || (y == 2 && x < 4);
  // The sum wraps modulo 256: pixel (3, 2), channel 3 gives 111 + 22 + 303 + 128 = 564, stored as
  // 52.
  return uint8_t(x * 37 + y * 11 + k * 101 + (f ? 128 : 0));
}
constexpr int kW = 6, kH = 5;

template <class T>
T patternImage() {
  // The image type decides the number of channels, so one template serves grey, RGB and RGBA.
  T image(kW, kH, 0);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int k = 0; k < image.numComp(); ++k) image.pixel(x, y)[k] = patternByte(x, y, k);
  return image;
}

Bytes patternBytes(int channels) {
  // Builds the expected bytes without going through an Image: rows in order, pixels left to right,
  // channels interleaved, no padding. An error in the image classes therefore cannot cancel itself
  // out in a comparison.
  Bytes b;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int k = 0; k < channels; ++k) b.push_back(patternByte(x, y, k));
  return b;
}

Bytes rawBytes(const Image& image) {
  const uint8_t* p = static_cast<const uint8_t*>(image.raw());
  // Relies on the rows lying in memory without gaps. The first factor is widened so that the
  // product is computed in size_t.
  return Bytes(p, p + size_t(image.w()) * image.h() * image.numComp());
}

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector, so a lost file shows up as a mismatch in
  // the comparisons.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The message of the Fatal that `f` throws; fails the test when it throws none.
template <class F>
std::string fatalOf(F f) {
  try {
    f();
  } catch (const Fatal& e) {
    return e.message();
  }
  // ADD_FAILURE records the failure and goes on; FAIL would return without a value, which a
  // function returning a string does not allow.
  ADD_FAILURE() << "no Fatal";
  return "";
}

// Writes a PNG through libpng's own simple writer, independent of the plugin.
void writeReference(const std::string& path, png_uint_32 format, const void* pixels,
                    const void* colormap = nullptr, png_uint_32 colormapEntries = 0) {
  png_image image;
  // libpng's simple interface expects a zeroed structure with the version filled in.
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = kW;
  image.height = kH;
  image.format = format;
  image.colormap_entries = colormapEntries;
  // The first 0 keeps 16-bit samples at 16 bits, which the deep.png case depends on; the second
  // selects the default row stride. ASSERT_TRUE leaves only this helper on failure, so the calling
  // test runs on.
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels, 0, colormap))
      << image.message;
}

// The pixels of `path` read by libpng's simple reader in `format`.
Bytes readReference(const std::string& path, png_uint_32 format) {
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
  // Set between the two calls: the first fills in the file's own format, and replacing it makes
  // libpng convert. The buffer size depends on the format and so is computed afterwards.
  image.format = format;
  Bytes b(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, b.data(), 0, nullptr)) << image.message;
  return b;
}

size_t openFileCount() {
  // Listing the folder opens a descriptor that is counted too. It adds the same amount at each
  // call, so only the difference between two counts has a meaning.
  return size_t(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// A fresh folder for each test, removed afterwards.
class PngTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "quiltmap_image_XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer,
    // and m_Folder takes the result afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_Folder = pattern;
  }
  void TearDown() override {
    // A test may have taken the write permission away, and without it remove_all could not delete
    // the folder's entries.
    fs::permissions(m_Folder, fs::perms::owner_all);
    fs::remove_all(m_Folder);
  }
  std::string path(const char* name) const { return m_Folder + "/" + name; }
  std::vector<std::string> folderContents() const {
    std::vector<std::string> names;
    // The iteration order is unspecified, so tests that expect several names sort them first.
    for (const auto& e : fs::directory_iterator(m_Folder)) names.push_back(e.path().filename());
    return names;
  }
  std::string m_Folder;
};

// ---- Round trips and the kinds of image ----

struct Kind {
  const char* name;
  int channels;
  int colorType;       // byte 25 of the file: the IHDR colour type
  png_uint_32 format;  // the simple reader's format of the same layout
};
const Kind kKinds[] = {{"grey", 1, 0, PNG_FORMAT_GRAY},
                       {"rgb", 3, 2, PNG_FORMAT_RGB},
                       {"rgba", 4, 6, PNG_FORMAT_RGBA}};

void saveKind(const Kind& kind, const std::string& name) {
  switch (kind.channels) {
    case 1: saveImage(name.c_str(), patternImage<ImageL8>()); break;
    case 3: saveImage(name.c_str(), patternImage<ImageRGB>()); break;
    default: saveImage(name.c_str(), patternImage<ImageRGBA>()); break;
  }
}

TEST_F(PngTest, RoundTripsKeepKindBytesAndRowOrder) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const std::string name = path("round.png");
    saveKind(kind, name);
    const Bytes file = readFile(name);
    // Guards the two indexed reads below. The 8-byte signature, the chunk's length and type (4 +
    // 4) and the width and height (4 + 4) come to 24, so bit depth is byte 24 and colour type byte
    // 25.
    ASSERT_GT(file.size(), 26u);
    EXPECT_EQ(file[24], 8) << "bit depth";
    EXPECT_EQ(file[25], kind.colorType);
    // Row 0 is the file's first row: another reader sees the same pixels.
    EXPECT_EQ(readReference(name, kind.format), patternBytes(kind.channels));

    Vantor::Memory::Pointer<Image> back = loadImage(name.c_str());
    EXPECT_EQ(back->w(), kW);
    EXPECT_EQ(back->h(), kH);
    EXPECT_EQ(back->numComp(), kind.channels);
    EXPECT_EQ(rawBytes(*back), patternBytes(kind.channels));
  }
  // Three saves to the same name leave one file and no temporary.
  EXPECT_EQ(folderContents(), std::vector<std::string>{"round.png"});
}

TEST_F(PngTest, TextIsWrittenBeforeThePixelsAndReadWithTheHeader) {
  const std::string name = path("text.png");
  // The second entry has an empty value, which must come back as an entry and not be dropped.
  const ImageText text = {{"quiltmap-build", "1 depth 8"}, {"Comment", ""}};
  saveImage(name.c_str(), patternImage<ImageRGBA>(), {}, text);
  const ImageHeader header = readImageHeader(name.c_str());
  EXPECT_EQ(header.text, text);
  EXPECT_EQ(rawBytes(*loadImage(name.c_str())), patternBytes(4));
  // Saving again without text must also remove the old text: the file is replaced, not amended.
  saveImage(name.c_str(), patternImage<ImageRGBA>());
  EXPECT_TRUE(readImageHeader(name.c_str()).text.empty());
}

TEST_F(PngTest, LoadsFilesOfAnotherWriterAndChecksTheExpectedKind) {
  const Bytes rgb = patternBytes(3), rgba = patternBytes(4);
  writeReference(path("rgb.png"), PNG_FORMAT_RGB, rgb.data());
  writeReference(path("rgba.png"), PNG_FORMAT_RGBA, rgba.data());

  Vantor::Memory::Pointer<ImageRGB> image = loadImage<ImageRGB>(path("rgb.png").c_str());
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int k = 0; k < 3; ++k) EXPECT_EQ(image->pixel(x, y)[k], patternByte(x, y, k));
  EXPECT_EQ(rawBytes(*loadImage<ImageRGBA>(path("rgba.png").c_str())), rgba);

  // The file is a valid RGBA image that loads elsewhere in this test; only the requested type
  // makes it fail.
  EXPECT_EQ(fatalOf([&] { loadImage<ImageRGB>(path("rgba.png").c_str()); }),
            "loadImage<> - Image format mismatch! (" + path("rgba.png") + ")");
}

// ---- The plugin registry and the extension rule ----

TEST_F(PngTest, ExtensionChoosesThePlugin) {
  // Upper case finds the lower-case plugin.
  const std::string upper = path("UPPER.PNG");
  saveImage(upper.c_str(), patternImage<ImageRGB>());
  EXPECT_EQ(rawBytes(*loadImage(upper.c_str())), patternBytes(3));

  struct Case {
    std::string name;
    std::string start;  // of the message
  };
  const Case cases[] = {
      {"noextension", "Image - Cannot determine file type ('noextension'), file "},
      {"picture.Tga", "ImageFormatManager - Cannot find any plugin for 'Tga' (unknown format), "},
      // The last '.' may sit in a folder name.
      {"maps.d/picture", "ImageFormatManager - Cannot find any plugin for 'd/picture' "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Loading and saving must fail with the same start of the message, so both choose the plugin
    // by the same rule. Only the start is compared because a source file and line follow.
    for (const std::string& m : {fatalOf([&] { loadImage(c.name.c_str()); }), fatalOf([&] {
                                   saveImage(c.name.c_str(), patternImage<ImageRGB>());
                                 })}) {
      EXPECT_EQ(m.compare(0, c.start.size(), c.start), 0) << m;
      EXPECT_NE(m.find(", line "), std::string::npos) << m;
    }
  }
}

class FakePlugin : public ImageFormat_plugin {
 public:
  explicit FakePlugin(const char* extension) : m_Extension(extension) {}
  // Counts the call and writes nothing, so saving to "any.FAKE" leaves no file in the working
  // folder.
  void save(const char*, const Image&, const RowProgress&, const ImageText&) override { ++saves; }
  Image* load(const char*) override { return new ImageL8(1, 1, 7); }
  ImageHeader header(const char*) override { return {1, 1, 1}; }
  const char* signature() const override { return m_Extension; }
  int saves = 0;

 private:
  // Only the pointer is kept, so the text must outlive the plugin; the tests pass literals.
  const char* m_Extension;
};

TEST_F(PngTest, FirstPluginOfAnExtensionWins) {
  // Static, because the registry is handed their addresses and is used by other tests after this
  // one has returned.
  static FakePlugin intruder("png"), fake("fake");
  registerImageFormat(&intruder);
  registerImageFormat(&fake);
  // The cast succeeds only if "png" still leads to the real PNG plugin after the intruder was
  // registered for it.
  EXPECT_NE(dynamic_cast<ImageFormat_PNG*>(&ImageFormatManager::instance().plugin("png")), nullptr);
  saveImage("any.FAKE", patternImage<ImageRGB>());
  EXPECT_EQ(fake.saves, 1);
  EXPECT_EQ(intruder.saves, 0);
}

// ---- Files the loader refuses ----

TEST_F(PngTest, RefusesWhatItCannotHold) {
  const Bytes grey = patternBytes(1), greyAlpha = patternBytes(2);
  // 16-bit samples, stored by the linear grey format as a PNG of bit depth 16.
  const std::vector<uint16_t> deep(kW * kH, 0x1234);
  // A full palette, so that the indices take 8 bits.
  const Bytes indices(kW * kH, 200);
  // 256 entries of three bytes. Index 200, used for the pixels, lies inside this range.
  Bytes palette(3 * 256);
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(i);
  writeReference(path("palette.png"), PNG_FORMAT_RGB_COLORMAP, indices.data(), palette.data(), 256);
  writeReference(path("deep.png"), PNG_FORMAT_LINEAR_Y, deep.data());
  writeReference(path("ga.png"), PNG_FORMAT_GA, greyAlpha.data());

  struct Case {
    const char* file;
    std::string message;
  };
  const Case cases[] = {
      {"palette.png",
       "ImageFormat_PNG::load - palette not supported (" + path("palette.png") + ")"},
      {"deep.png",
       "ImageFormat_PNG::load - unsupported bit depth (16 bit in " + path("deep.png") + ")"},
      {"ga.png", "ImageFormat_PNG::load - unsupported number of components (2 components in " +
                     path("ga.png") + ")"},
      {"missing.png", "ImageFormat_PNG::load - cannot open " + path("missing.png")},
  };
  // Taken before the refusals and compared afterwards, so a load that throws without closing its
  // file is noticed.
  const size_t files = openFileCount();
  for (const Case& c : cases) {
    EXPECT_EQ(fatalOf([&] { loadImage(path(c.file).c_str()); }), c.message);
  }
  EXPECT_EQ(openFileCount(), files) << "a refused file stayed open";

  // Only 8-bit images of 1, 3 and 4 channels are written.
  const std::string twoChannels = path("two.png");
  EXPECT_EQ(
      fatalOf([&] { saveImage(twoChannels.c_str(), Image_generic<uint8_t, 2>(2, 2, 0)); }),
      "ImageFormat_PNG::save - PNG plugin only supports RGB, RGBA, L8 images (while saving '" +
          twoChannels + "')");
  // The refusal must come before anything appears under the target's name.
  EXPECT_FALSE(fs::exists(twoChannels));
}

TEST_F(PngTest, EveryPrefixOfAValidFileFails) {
  const std::string good = path("good.png"), cut = path("cut.png");
  saveImage(good.c_str(), patternImage<ImageRGBA>());
  const Bytes whole = readFile(good);
  const size_t files = openFileCount();
  // n runs from an empty file to one lacking just its last byte. That byte belongs to the CRC of
  // the closing chunk, so the loader must read to the end of the file and not stop once it has the
  // pixels.
  for (size_t n = 0; n < whole.size(); ++n) {
    writeFile(cut, Bytes(whole.begin(), whole.begin() + long(n)));
    const std::string m = fatalOf([&] { loadImage(cut.c_str()); });
    EXPECT_NE(m.find(cut), std::string::npos) << n << " bytes: " << m;
  }
  EXPECT_EQ(openFileCount(), files);
}

// The CRC of the chunk of `type` ending at `end` (exclusive of the CRC itself).
void fixCrc(Bytes& file, size_t typeOffset, size_t dataLength) {
  // A PNG chunk's CRC covers the 4 type bytes and the data but not the length field. It is stored
  // behind the data with the highest byte first.
  uLong crc = crc32(0, file.data() + typeOffset, uInt(4 + dataLength));
  for (int i = 0; i < 4; ++i)
    file[typeOffset + 4 + dataLength + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
}

TEST_F(PngTest, DamagedDataChunkFails) {
  const std::string good = path("good.png"), bad = path("bad.png");
  saveImage(good.c_str(), patternImage<ImageRGB>());
  const Bytes whole = readFile(good);
  // The first IDAT chunk: 4 length bytes, then the type, the data and the CRC.
  size_t type = 8;
  uint32_t length = 0;
  for (;;) {
    // Keeps the 8 bytes of length and type inside the file, should no IDAT chunk turn up.
    ASSERT_LT(type + 8, whole.size());
    // Inside this loop `type` points at a chunk's length field, which is big-endian.
    length = uint32_t(whole[type] << 24 | whole[type + 1] << 16 | whole[type + 2] << 8 |
                      whole[type + 3]);
    if (std::memcmp(&whole[type + 4], "IDAT", 4) == 0) break;
    // Skips length, type and CRC (4 bytes each) plus the data. The header chunk has 13 data bytes,
    // so the first step goes from 8 to 8 + 12 + 13 = 33.
    type += 12 + length;
  }
  // From here on `type` really is the offset of the type bytes, as fixCrc expects, and the data
  // starts at type + 4.
  type += 4;
  ASSERT_GT(length, 4u);

  struct Case {
    const char* name;
    size_t offset;  // into the chunk data
    bool fixCrc;
  };
  const Case cases[] = {{"a data byte, the CRC left wrong", length / 2, false},
                        {"the compression header, the CRC made right", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes damaged = whole;
    // XOR with a non-zero value is certain to change the byte. At offset 0 the low four bits of
    // the zlib header go from 8, deflate, to 2, an unknown method. With the CRC corrected, only
    // the decompressor can notice that.
    damaged[type + 4 + c.offset] ^= 0x5a;
    if (c.fixCrc) fixCrc(damaged, type, length);
    writeFile(bad, damaged);
    const std::string m = fatalOf([&] { loadImage(bad.c_str()); });
    EXPECT_EQ(m.rfind("ImageFormat_PNG::load - damaged PNG file (" + bad + ": ", 0), 0u) << m;
  }
}

// ---- Saving never loses the previous file ----

// Takes the file-permission overrides out of the effective capabilities while alive,
// so that a folder without write permission refuses root too.
class WithoutPermissionOverride {
 public:
  WithoutPermissionOverride() {
    // This version describes the capabilities in two 32-bit halves, hence the arrays of two. The
    // three cleared below are numbered under 32 and so sit in the first half.
    m_Header.version = _LINUX_CAPABILITY_VERSION_3;
    syscall(SYS_capget, &m_Header, m_Saved);
    __user_cap_data_struct reduced[2] = {m_Saved[0], m_Saved[1]};
    // Only the effective set shrinks. The permitted set keeps the capabilities, which is what
    // allows the destructor to raise them again.
    reduced[0].effective &=
        ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    syscall(SYS_capset, &m_Header, reduced);
  }
  ~WithoutPermissionOverride() { syscall(SYS_capset, &m_Header, m_Saved); }

 private:
  __user_cap_header_struct m_Header = {};
  __user_cap_data_struct m_Saved[2] = {};
};

// The process may write at most `bytes` into any file while alive (a full disk).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_Saved);
    // Exceeding the limit raises SIGXFSZ, which by default ends the process. When it is ignored,
    // the write fails with an error that the save can report.
    m_OldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = m_Saved;
    // Only the soft limit is lowered; the hard one stays, so the destructor may raise it again
    // without privileges.
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    // The limit goes first, so that the signal is still ignored for as long as the limit holds.
    setrlimit(RLIMIT_FSIZE, &m_Saved);
    std::signal(SIGXFSZ, m_OldHandler);
  }

 private:
  rlimit m_Saved = {};
  void (*m_OldHandler)(int) = nullptr;
};

// An image that does not compress below a few kilobytes.
ImageRGBA noiseImage() {
  ImageRGBA image(64, 64, 0);
  // A fixed start value gives the same image on each run.
  uint32_t state = 12345;
  uint8_t* p = static_cast<uint8_t*>(image.raw());
  for (int i = 0; i < 64 * 64 * 4; ++i) {
    state = state * 1664525u + 1013904223u;
    // Takes the top byte, because the low bits of such a generator repeat after a short period and
    // would compress well.
    p[i] = uint8_t(state >> 24);
  }
  return image;
}

TEST_F(PngTest, FailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
  const std::string target = path("paintmap.png");
  saveImage(target.c_str(), patternImage<ImageRGB>());
  const Bytes old = readFile(target);
  writeFile(path("plain"), Bytes{1, 2, 3});

  struct Case {
    const char* name;
    std::string file;
    void (*setUp)(const std::string& folder);
  };
  const Case cases[] = {
      {"folder without write permission", target,
       [](const std::string& folder) {
         // Reading and entering the folder stay possible, but no file can be created, renamed or
         // removed in it.
         fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
       }},
      {"a regular file in place of the folder", path("plain") + "/paintmap.png",
       [](const std::string&) {}},
      {"full disk", target, [](const std::string&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp(m_Folder);
    std::string m;
    {
      // The inner scope ends both restrictions before the checks below. setUp has already run by
      // then, with full rights.
      WithoutPermissionOverride noOverride;
      // 1000 bytes is far less than the 64 * 64 * 4 = 16384 bytes of noise need, so the write
      // fails part of the way through.
      FileSizeLimit limit(std::string(c.name) == "full disk" ? 1000 : RLIM_INFINITY);
      m = fatalOf([&] { saveImage(c.file.c_str(), noiseImage()); });
    }
    // Undoes the first case, so that the checks and the following cases can use the folder again.
    fs::permissions(m_Folder, fs::perms::owner_all);
    EXPECT_NE(m.find(c.file), std::string::npos) << m;
    // The system's reason follows the file.
    if (std::string(c.name) == "full disk") {
      // The text of the system error that a write beyond the file size limit returns.
      EXPECT_NE(m.find("(File too large)"), std::string::npos) << m;
    } else {
      EXPECT_EQ(m.back(), ')') << m;
    }
    EXPECT_EQ(readFile(target), old);
    std::vector<std::string> names = folderContents();
    std::sort(names.begin(), names.end());
    // "plain" is the test's own file; a temporary left by the failed save would appear as a third
    // name.
    EXPECT_EQ(names, (std::vector<std::string>{"paintmap.png", "plain"}));
  }
}

// A save removes the temporaries of its file that killed saves left (unlocked, last
// written over a minute ago), and nothing else: not a fresh one, not one still open
// and locked by its writer, not another file's.
TEST_F(PngTest, SaveRemovesTheTemporariesOfKilledSaves) {
  const std::string target = path("paintmap.png");
  const auto age = [](const std::string& file, int seconds) {
    const auto when = fs::file_time_type::clock::now() - std::chrono::seconds(seconds);
    fs::last_write_time(file, when);
  };
  // The first two should go. The others each break one condition: written just now, locked,
  // belonging to another target, or ending in eight characters instead of six.
  for (const char* name : {"paintmap.png.Ab12Cd", "paintmap.png.zz99zz", "paintmap.png.fresh1",
                           "paintmap.png.locked", "other.png.Ab12Cd", "paintmap.png.toolong1"}) {
    writeFile(path(name), Bytes{1});
    // 120 seconds is past the one-minute limit, so age does not protect the remaining files.
    if (std::string(name) != "paintmap.png.fresh1") age(path(name), 120);
  }
  const int held = open(path("paintmap.png.locked").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  // A flock lock belongs to the open file description, so it also blocks an attempt made through a
  // second open in this same process. The descriptor must therefore stay open until the save has
  // returned.
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  saveImage(target.c_str(), patternImage<ImageRGB>());
  close(held);
  std::vector<std::string> names = folderContents();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"other.png.Ab12Cd", "paintmap.png", "paintmap.png.fresh1",
                                      "paintmap.png.locked", "paintmap.png.toolong1"}));
}

TEST_F(PngTest, SaveReplacesTheOldFileKeepingItsMode) {
  const std::string target = path("paintmap.png");
  saveImage(target.c_str(), patternImage<ImageRGB>());
  // Mode 0640: the group's read permission is there to reveal a replacement that was given a
  // private temporary's mode instead of the old file's.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  saveImage(target.c_str(), patternImage<ImageRGBA>());
  // Four channels where the old file had three prove that the second save took effect.
  EXPECT_EQ(rawBytes(*loadImage(target.c_str())), patternBytes(4));
  EXPECT_EQ(fs::status(target).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(folderContents(), std::vector<std::string>{"paintmap.png"});
}

}  // namespace
