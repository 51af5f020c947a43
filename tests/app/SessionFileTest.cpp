// Session files: what is written is read back exactly; every prefix of a session, a file
// of random bytes, a damaged byte and a settings line out of range are refused with a
// message naming the file, never a crash; the model's hash follows its bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "app/commands/SessionFile.h"
#include "vantor/Errors/Errors.h"

namespace {

using Vantor::Math::Tuple4b;

// Each test gets a fresh fixture, so SetUp makes the folder and TearDown removes it with all its
// files. The process id in the name keeps two runs of the program at the same time out of each
// other's files.
class SessionFile : public testing::Test {
 protected:
  void SetUp() override {
    m_Folder = std::filesystem::temp_directory_path() /
               ("quiltmap-session-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_Folder);
  }
  void TearDown() override { std::filesystem::remove_all(m_Folder); }
  std::string path(const char* name) const { return (m_Folder / name).string(); }

  // Values such as 0.035, 0.3, 0.7 and 0.6 have no exact binary form, so the exact comparisons
  // after reading hold only if the file keeps every bit of them. The model path and the layer
  // names contain spaces, which a reader that splits at blanks would cut short.
  static SessionData sample() {
    SessionData d;
    d.modelPath = "/models/knot mesh.mesh";
    d.modelHash = "0123456789abcdef";
    d.maxDepth = 6;
    d.minCoverage = 0.25;
    d.tileRes = 4;
    d.maxres = 512;
    d.smoothNormals = true;
    d.rotation[0] = 0.25f;
    d.rotation[3] = 0.968245837f;
    d.translation[2] = -2.5f;
    d.radius = 0.035;
    d.colour[0] = 200;
    d.hardness = 0.3;
    d.opacity = 0.7;
    d.mirrorAxis = 2;
    d.mirrorOffset = 0.4375;
    d.visibleOnly = true;
    LayerSettings base;
    base.name = "Layer 1";
    base.opaque = true;
    LayerSettings top;
    top.name = "Layer 2 copy";
    top.opacity = 0.6;
    top.visible = false;
    top.mode = BlendMode::Multiply;
    d.layers = {base, top};
    d.currentLayer = 1;
    return d;
  }
  // The same seed gives the same 37 x 37 picture within one build. The order in which the four
  // arguments are evaluated is unspecified, so which draw lands in which channel may differ
  // between compilers; compare only pictures made in the same run.
  static LayerImage image(int seed) {
    LayerImage i;
    i.allocate(37, 37);
    std::mt19937 rng{uint32_t(seed)};
    for (int t = 0; t < i.size(); ++t)
      i.raw()[t] = Tuple4b(uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng()));
    return i;
  }
  static std::string bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // The temporary stream truncates the old content and closes at the end of the statement, so the
  // file is complete before the next read opens it.
  static void write(const std::string& file, const std::string& content) {
    std::ofstream(file, std::ios::binary) << content;
  }
  // Whether reading `file` (settings and both layers) is refused with a message that
  // names it.
  static testing::AssertionResult refused(const std::string& file) {
    // Either read may be the one that refuses: damage that the settings pass over can still be
    // caught by the layers. An exception of another type is not caught here and fails the test.
    try {
      readSessionFile(file.c_str());
      readSessionLayers(file.c_str(), 2, 37, 37);
    } catch (const Vantor::Errors::Fatal& e) {
      if (std::string(e.message()).find(file) == std::string::npos)
        return testing::AssertionFailure() << "the message does not name the file: " << e.message();
      return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "accepted";
  }
  std::filesystem::path m_Folder;
};

TEST_F(SessionFile, WhatIsWrittenIsReadBackExactly) {
  const SessionData d = sample();
  const LayerImage a = image(1), b = image(2);
  const std::string file = path("a.qms");
  writeSessionFile(file.c_str(), d, {&a, &b});
  const SessionData r = readSessionFile(file.c_str());
  EXPECT_EQ(r.modelPath, d.modelPath);
  EXPECT_EQ(r.modelHash, d.modelHash);
  EXPECT_EQ(r.maxDepth, 6);
  EXPECT_EQ(r.minCoverage, 0.25);
  EXPECT_EQ(r.tileRes, 4);
  EXPECT_EQ(r.maxres, 512);
  EXPECT_TRUE(r.smoothNormals);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r.rotation[i], d.rotation[i]);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r.translation[i], d.translation[i]);
  EXPECT_EQ(r.radius, d.radius);
  EXPECT_EQ(r.colour[0], 200);
  EXPECT_EQ(r.hardness, 0.3);
  EXPECT_EQ(r.opacity, 0.7);
  EXPECT_EQ(r.mirrorAxis, 2);
  EXPECT_EQ(r.mirrorOffset, 0.4375);
  EXPECT_TRUE(r.visibleOnly);
  ASSERT_EQ(r.layers.size(), 2u);
  EXPECT_EQ(r.currentLayer, 1);
  EXPECT_EQ(r.layers[1].name, "Layer 2 copy");
  EXPECT_EQ(r.layers[1].opacity, 0.6);
  EXPECT_FALSE(r.layers[1].visible);
  EXPECT_EQ(r.layers[1].mode, BlendMode::Multiply);
  EXPECT_TRUE(r.layers[0].opaque);
  EXPECT_FALSE(r.layers[1].opaque);
  const std::vector<LayerImage> read = readSessionLayers(file.c_str(), 2, 37, 37);
  const LayerImage &ra = read[0], &rb = read[1];
  // std::equal takes the length from the written picture alone, so it relies on the picture read
  // back having at least 1369 pixels.
  EXPECT_TRUE(std::equal(a.raw(), a.raw() + a.size(), ra.raw()));
  EXPECT_TRUE(std::equal(b.raw(), b.raw() + b.size(), rb.raw()));
  // The file holds two layers of 37 x 37; asking for one layer of 36 x 37 must throw instead of
  // returning a picture of the wrong shape.
  EXPECT_THROW(readSessionLayers(file.c_str(), 1, 36, 37), Vantor::Errors::Fatal);
}

TEST_F(SessionFile, DamagedFilesAreRefusedWithAMessage) {
  const LayerImage a = image(1), b = image(2);
  const std::string good = path("good.qms");
  writeSessionFile(good.c_str(), sample(), {&a, &b});
  const std::string whole = bytes(good);
  const std::string bad = path("bad.qms");
  // Every prefix.
  for (size_t n = 0; n < whole.size(); ++n) {
    // The lengths run from 0, an empty file, to one byte short of the whole, which itself must be
    // accepted and is left out.
    write(bad, whole.substr(0, n));
    ASSERT_TRUE(refused(bad)) << "prefix of " << n << " bytes";
  }
  // Random bytes, and one byte changed in each part of the archive.
  std::mt19937 rng(3);
  std::string noise(whole.size(), '\0');
  for (char& c : noise) c = char(rng());
  write(bad, noise);
  EXPECT_TRUE(refused(bad));
  int refusedFlips = 0, flips = 0;
  for (size_t at = 0; at < whole.size(); at += 7) {
    std::string damaged = whole;
    // XOR with a value that is not zero changes the byte whatever it held, so no round writes the
    // undamaged file.
    damaged[at] = char(damaged[at] ^ 0x5a);
    write(bad, damaged);
    ++flips;
    // A changed byte either is refused or (in a field nothing reads, as a time stamp)
    // reads back what was written: never a crash.
    try {
      readSessionFile(bad.c_str());
      readSessionLayers(bad.c_str(), 2, 37, 37);
    } catch (const Vantor::Errors::Fatal&) {
      ++refusedFlips;
    }
  }
  // The division is of integers: 15 changed bytes would need at least 8 refusals.
  EXPECT_GT(refusedFlips, flips / 2);
  EXPECT_TRUE(refused(path("missing.qms")));
}

TEST_F(SessionFile, SettingsOutOfRangeAreRefused) {
  // A session made by hand: the settings of the sample with one line changed.
  const LayerImage a = image(1), b = image(2);
  const std::string good = path("good.qms");
  writeSessionFile(good.c_str(), sample(), {&a, &b});
  const SessionData d = readSessionFile(good.c_str());
  struct {
    void (*change)(SessionData&);
  } const kChanges[] = {
      {[](SessionData& s) { s.layers.clear(); }},
      {[](SessionData& s) { s.currentLayer = 5; }},
      {[](SessionData& s) { s.maxDepth = 40; }},
      {[](SessionData& s) { s.layers[0].opacity = 2.0; }},
      {[](SessionData& s) { s.layers[1].name = ""; }},
      {[](SessionData& s) { s.modelHash = "not a hash"; }},
  };
  for (const auto& c : kChanges) {
    // Each round starts from the settings as read, so exactly one change is under test and none
    // carries over to the next.
    SessionData changed = d;
    c.change(changed);
    std::vector<const LayerImage*> paint;
    // The picture list follows the changed layer count; with the layers cleared it is empty too,
    // and the writer still gets one picture for each layer.
    for (size_t l = 0; l < changed.layers.size(); ++l) paint.push_back(l == 0 ? &a : &b);
    const std::string file = path("changed.qms");
    // The write stands outside any try block, so the writer has to let these settings through; the
    // refusal must come from reading.
    writeSessionFile(file.c_str(), changed, paint);
    EXPECT_TRUE(refused(file));
  }
}

TEST_F(SessionFile, TheModelHashFollowsItsBytes) {
  const std::string model = path("m.obj");
  write(model, "v 0 0 0\n");
  const std::string first = modelFileHash(model);
  EXPECT_EQ(first.size(), 16u);
  EXPECT_EQ(modelFileHash(model), first);
  // The new content has the same length and differs in one character, so a hash taken from the
  // file's size alone would fail here.
  write(model, "v 0 0 1\n");
  EXPECT_NE(modelFileHash(model), first);
  EXPECT_THROW(modelFileHash(path("none.obj")), Vantor::Errors::Fatal);
}

}  // namespace
