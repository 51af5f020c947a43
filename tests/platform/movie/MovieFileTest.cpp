#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/movie/MovieFile.h"

namespace {

namespace fs = std::filesystem;

constexpr int kW = 64, kH = 48;

// The output of a shell command and its exit status.
struct Output {
  std::string out;
  int status;
};
Output run(const std::string& command) {
  Output r{"", -1};
  std::FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return r;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), p)) > 0) r.out.append(buffer, n);
  r.status = pclose(p);
  return r;
}

// Frame `i` as GL reads it (bottom row first): the bottom half blue, the top half red,
// and a green bar whose width grows with i on the right.
std::vector<uint8_t> frame(int i) {
  std::vector<uint8_t> rgba(size_t(kW) * kH * 4);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = &rgba[(size_t(y) * kW + x) * 4];
      const bool bottom = y < kH / 2;
      const bool bar = x >= kW - 4 * (i + 1);
      p[0] = bottom || bar ? 0 : 230;
      p[1] = bar ? 230 : 0;
      p[2] = bottom && !bar ? 230 : 0;
      p[3] = 255;
    }
  }
  return rgba;
}

// "key=value" lines of ffprobe on the video stream of `file`, frames counted.
std::string probe(const std::string& file) {
  return run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
             "stream=codec_name,width,height,r_frame_rate,nb_read_frames "
             "-of default=noprint_wrappers=1 '" +
             file + "'")
      .out;
}

std::string expectedProbe(int frames) {
  return "codec_name=mjpeg\nwidth=" + std::to_string(kW) + "\nheight=" + std::to_string(kH) +
         "\nr_frame_rate=33/1\nnb_read_frames=" + std::to_string(frames) + "\n";
}

// Decodes every frame; the errors the decoder prints, empty for a sound file.
std::string decodeErrors(const std::string& file) {
  const Output r = run("ffmpeg -nostdin -v error -i '" + file + "' -f null - 2>&1");
  return r.status == 0 ? r.out : "exit status " + std::to_string(r.status) + ": " + r.out;
}

class MovieFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "quiltmap_movie_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_Folder = pattern;
    m_File = m_Folder + "/movie.avi";
  }
  void TearDown() override { fs::remove_all(m_Folder); }

  void record(Platform::MovieFile& movie, int frames) {
    ASSERT_TRUE(movie.open(m_File.c_str(), kW, kH, 33)) << movie.error();
    for (int i = 0; i < frames; ++i)
      ASSERT_TRUE(movie.writeFrame(frame(i).data())) << movie.error();
  }

  std::string m_Folder, m_File;
};

TEST_F(MovieFileTest, OneMovieFramePerFrameAt33PerSecondTopRowFirst) {
  Platform::MovieFile movie;
  record(movie, 10);
  ASSERT_TRUE(movie.close()) << movie.error();
  EXPECT_FALSE(movie.isOpen());
  EXPECT_EQ(probe(m_File), expectedProbe(10));
  EXPECT_EQ(decodeErrors(m_File), "");

  // The first frame decoded: red on top, blue below, the bar on the right (JPEG is lossy).
  const Output raw =
      run("ffmpeg -nostdin -v error -i '" + m_File + "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
  ASSERT_EQ(raw.out.size(), size_t(kW) * kH * 3);
  auto at = [&](int x, int y, int k) { return uint8_t(raw.out[(size_t(y) * kW + x) * 3 + k]); };
  EXPECT_GT(at(8, 4, 0), 180);
  EXPECT_LT(at(8, 4, 2), 60);
  EXPECT_GT(at(8, kH - 4, 2), 180);
  EXPECT_LT(at(8, kH - 4, 0), 60);
  EXPECT_GT(at(kW - 2, 4, 1), 180);
}

TEST_F(MovieFileTest, ASecondMovieReplacesTheFirstAndTheEndFinishesIt) {
  {
    Platform::MovieFile movie;
    record(movie, 12);
    ASSERT_TRUE(movie.close());
    record(movie, 3);
    // Left open: the end of the object writes the index, as quitting while recording.
  }
  EXPECT_EQ(probe(m_File), expectedProbe(3));
  EXPECT_EQ(decodeErrors(m_File), "");
}

TEST_F(MovieFileTest, AFailingStepIsNamedAndNothingStaysOpen) {
  Platform::MovieFile movie;
  const std::string file = m_Folder + "/missing/movie.avi";
  EXPECT_FALSE(movie.open(file.c_str(), kW, kH, 33));
  EXPECT_FALSE(movie.isOpen());
  EXPECT_EQ(movie.error().rfind("avio_open failed (", 0), 0u) << movie.error();
  EXPECT_FALSE(movie.writeFrame(frame(0).data()));
  EXPECT_TRUE(movie.close());
}

}  // namespace
