#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "vantor/System/Progress.h"

using namespace Vantor::System;

TEST(ProgressBar, DotsFollowTheTwentiethParts) {
  testing::internal::CaptureStderr();
  ProgressBar::start(40);
  ProgressBar::step();
  ProgressBar::step();
  const std::string early = testing::internal::GetCapturedStderr();
  EXPECT_EQ(early, "[..");  // targets 0 and 1

  testing::internal::CaptureStderr();
  for (int i = 2; i < 40; ++i) ProgressBar::step();
  ProgressBar::end();
  EXPECT_EQ(early + testing::internal::GetCapturedStderr(), "[" + std::string(21, '.') + "]\n");
}

TEST(ProgressBar, EmptyTotalFillsAtOnce) {
  testing::internal::CaptureStderr();
  ProgressBar::start(0);
  ProgressBar::update(0);
  ProgressBar::end();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[" + std::string(21, '.') + "]\n");
}

TEST(Spinner, WritesNoCursorMovementOffATerminal) {
  // Captured standard error is a file, not a terminal.
  testing::internal::CaptureStderr();
  Spinner::start();
  for (int i = 0; i < 1000; ++i) Spinner::tick();
  Spinner::stop();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), ".");
}

TEST(Spinner, TurnsInPlaceOnATerminal) {
  // Standard error on the slave side of a pseudo-terminal; read what reaches the master.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) GTEST_SKIP() << "no pseudo-terminal here (is /dev/pts mounted?)";
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  const int savedStderr = dup(STDERR_FILENO);
  dup2(slave, STDERR_FILENO);

  Spinner::start();
  Spinner::tick();
  Spinner::tick();
  usleep(150 * 1000);
  Spinner::tick();
  Spinner::stop();

  dup2(savedStderr, STDERR_FILENO);
  close(savedStderr);
  close(slave);
  // The terminal hands the text over in pieces: read until nothing more comes.
  std::string seen;
  pollfd ready = {master, POLLIN, 0};
  while (poll(&ready, 1, 200) > 0) {
    char buffer[64];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<size_t>(n));
  }
  close(master);
  EXPECT_EQ(seen, ".\b/\b/\b-\b");
}

// A watcher hears the phases, the bar's fractions and the ticks, and may stop the
// work by throwing; the console output stays as it is.
TEST(ProgressWatcher, HearsPhasesFractionsAndTicksAndMayStopTheWork) {
  struct Recorder : ProgressWatcher {
    std::string phases;
    std::vector<double> fractions;
    void phase(const char* name) override { phases += std::string(name) + ";"; }
    void progress(double fraction) override {
      fractions.push_back(fraction);
      if (fraction >= 0.5) throw 7;
    }
  } recorder;
  ProgressWatcher* before = Progress::watch(&recorder);
  testing::internal::CaptureStderr();
  Progress::phase("sampling");
  Progress::tick();
  ProgressBar::start(4);
  ProgressBar::step();
  int stopped = 0;
  try {
    ProgressBar::step();
  } catch (int code) {
    stopped = code;
  }
  ProgressBar::end();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Progress::watch(before), &recorder);
  EXPECT_EQ(recorder.phases, "sampling;");
  EXPECT_EQ(recorder.fractions, (std::vector<double>{-1.0, 0.25, 0.5}));
  EXPECT_EQ(stopped, 7);
  EXPECT_EQ(err, "[" + std::string(11, '.') + "]\n");
}
