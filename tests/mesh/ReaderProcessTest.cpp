/*
 * Runs short shell scripts through ReaderProcess::run() and checks how each end is classified:
 * exit status, signal, timeout, too long an answer or a failed start. It also checks that partial
 * output is kept and what the child inherits.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "mesh/ReaderProcess.h"

namespace {

using End = ReaderProcess::End;

// The argument list of a child that runs script in /bin/sh, which is how each case but the failed
// start is built.
std::vector<std::string> shell(const std::string& script) { return {"/bin/sh", "-c", script}; }

TEST(ReaderProcess, HowTheProgramEnds) {
  const std::string big(1 << 20, 'x');  // many times a pipe's buffer
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    size_t maxAnswer;
    End end;
    int code;
    std::string answer;
  };
  // The first answer is far larger than a pipe holds, so the child can finish only if its output
  // is read while it runs. Closing the output is not an end either: that child is still waited for
  // and times out.
  const Case cases[] = {
      {"answers", shell("head -c 1048576 /dev/zero | tr '\\0' x"), SIZE_MAX, End::Exited, 0, big},
      {"aborts after a part", shell("printf part; kill -ABRT $$"), SIZE_MAX, End::Signalled,
       SIGABRT, "part"},
      {"is killed", shell("kill -KILL $$"), SIZE_MAX, End::Signalled, SIGKILL, ""},
      {"exits", shell("exit 3"), SIZE_MAX, End::Exited, 3, ""},
      {"hangs", shell("sleep 30"), SIZE_MAX, End::TimedOut, 0, ""},
      {"stays after closing its output", shell("printf done; exec >&-; sleep 30"), SIZE_MAX,
       End::TimedOut, 0, "done"},
      {"answers too much", shell("head -c 1048576 /dev/zero"), 1000, End::TooLong, 0, ""},
      {"cannot be started", {"/nonexistent/reader"}, SIZE_MAX, End::NotStarted, ENOENT, ""},
      // Nothing of the caller's reaches the program: no display, no open file but 0-2.
      {"sees no display", shell("printf %s \"${DISPLAY-none}\""), SIZE_MAX, End::Exited, 0, "none"},
      {"has three files", shell("ls /proc/self/fd | tr '\\n' ' '"), SIZE_MAX, End::Exited, 0,
       "0 1 2 3 "},  // 3: the folder that ls reads
  };
  // Set in the parent so that "none" in the child's answer proves the variable was withheld.
  setenv("DISPLAY", ":12345", 1);
  for (const Case& c : cases) {
    ReaderProcess::Limits limits;
    limits.seconds = 0.5;
    limits.maxAnswerBytes = c.maxAnswer;
    const auto start = std::chrono::steady_clock::now();
    const ReaderProcess::Result r = ReaderProcess::run(c.argv, {}, limits);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.end, c.end) << c.name;
    // The code is compared only for ends that carry one: status, signal number or errno.
    if (c.end != End::TimedOut && c.end != End::TooLong) {
      EXPECT_EQ(r.code, c.code) << c.name;
    }
    if (c.end != End::TooLong) {
      EXPECT_EQ(r.answer, c.answer) << c.name;
    }
    // Well below the 30 seconds the hanging scripts sleep, so waiting for them to finish would
    // fail here.
    EXPECT_LT(seconds, 5.0) << c.name;
  }
  unsetenv("DISPLAY");
}

TEST(ReaderProcess, SignalNames) {
  EXPECT_EQ(ReaderProcess::signalName(SIGSEGV), "SIGSEGV (Segmentation fault)");
  EXPECT_EQ(ReaderProcess::signalName(SIGABRT), "SIGABRT (Aborted)");
}

}  // namespace
