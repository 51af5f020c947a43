/*
 * Runs small functions in a child process through ChildProcessRead::run and checks how the end is
 * classified, which code comes with it and which bytes arrived. The cases form one table, each run
 * with a limit of half a second.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

#include "mesh/ChildProcessRead.h"

namespace {

using End = ChildProcessRead::End;

TEST(ChildProcessRead, HowTheChildEnds) {
  const std::string big(1 << 20, 'x');  // many times a pipe's buffer
  struct Case {
    const char* name;
    std::function<void(int)> produce;
    End end;
    int code;
    std::string answer;
  };
  const Case cases[] = {
      {"answers", [&](int fd) { ChildProcessRead::writeAll(fd, big.data(), big.size()); },
       End::Exited, 0, big},
      {"aborts after a part",
       [](int fd) {
         // What was written before the abort must still reach the parent.
         ChildProcessRead::writeAll(fd, "part", 4);
         std::abort();
       },
       End::Signalled, SIGABRT, "part"},
      {"is killed", [](int) { raise(SIGKILL); }, End::Signalled, SIGKILL, ""},
      {"throws", [](int) { throw std::runtime_error("no"); }, End::Exited, 1, ""},
      {"exits", [](int) { _exit(3); }, End::Exited, 3, ""},
      {"hangs", [](int) { sleep(30); }, End::TimedOut, 0, ""},
      {"stays after closing the pipe",
       [](int fd) {
         ChildProcessRead::writeAll(fd, "done", 4);
         // Closing the pipe does not count as finishing: the run still times out, but keeps the
         // answer.
         close(fd);
         sleep(30);
       },
       End::TimedOut, 0, "done"},
  };
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    const ChildProcessRead::Result r = ChildProcessRead::run(c.produce, 0.5);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.end, c.end) << c.name;
    // A timed-out run has no code to compare; the 0 in the table is a filler.
    if (c.end != End::TimedOut) {
      EXPECT_EQ(r.code, c.code) << c.name;
    }
    EXPECT_EQ(r.answer, c.answer) << c.name;
    // Far below the 30 second sleeps, so a parent that waited for the child to wake would fail.
    EXPECT_LT(seconds, 5.0) << c.name;
  }
}

TEST(ChildProcessRead, SignalNames) {
  EXPECT_EQ(ChildProcessRead::signalName(SIGSEGV), "SIGSEGV (Segmentation fault)");
  EXPECT_EQ(ChildProcessRead::signalName(SIGABRT), "SIGABRT (Aborted)");
}

}  // namespace
