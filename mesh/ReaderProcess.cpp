#include "mesh/ReaderProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "vantor/Errors/Errors.h"
#include "vantor/System/Progress.h"

extern char** environ;

namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

std::string nameOf(const std::string& entry) { return entry.substr(0, entry.find('=') + 1); }

// The caller's environment without the display, with `extra` in place of the
// entries of the same names.
std::vector<std::string> readerEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string entry = *e;
    if (startsWith(entry, "DISPLAY=") || startsWith(entry, "WAYLAND_DISPLAY=") ||
        startsWith(entry, "XAUTHORITY=")) {
      continue;
    }
    bool replaced = false;
    for (const std::string& x : extra) replaced = replaced || nameOf(x) == nameOf(entry);
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

ReaderProcess::Result ReaderProcess::run(const std::vector<std::string>& argv,
                                         const std::vector<std::string>& environment,
                                         const Limits& limits) {
  std::vector<std::string> args(argv), env = readerEnvironment(environment);
  std::vector<char*> argp = pointers(args), envp = pointers(env);
  int answer[2];
  if (pipe2(answer, O_CLOEXEC) != 0) {
    Vantor::Errors::fatal("[ReaderProcess] cannot make a pipe: %s", std::strerror(errno));
  }
  // A larger pipe saves switches between the two processes on big answers (best effort).
  fcntl(answer[1], F_SETPIPE_SZ, 1 << 20);

  // Standard input from /dev/null, the pipe as standard output, nothing else open.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, answer[1], 1);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // The program starts with the default handling of every signal, in a process group
  // of its own, which is killed whole: nothing it started outlives it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  std::fflush(nullptr);
  pid_t pid = -1;
  const int spawnError =
      posix_spawn(&pid, argp[0], &actions, &attributes, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(answer[1]);
  Result result{End::Exited, 0, {}};
  if (spawnError != 0) {
    close(answer[0]);
    result.end = End::NotStarted;
    result.code = spawnError;
    return result;
  }

  // Collect the answer until the program closes its output, overruns or runs out of time.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(limits.seconds);
  char buffer[1 << 16];
  while (result.end == End::Exited) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.end = End::TimedOut;
      break;
    }
    // A window that follows the loading hears from the wait every 50 ms; when it
    // cancels, the reader goes with its whole group.
    try {
      Vantor::System::Progress::tick();
    } catch (...) {
      close(answer[0]);
      kill(-pid, SIGKILL);
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      throw;
    }
    pollfd p{answer[0], POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 50)));
    if (ready <= 0) continue;  // EINTR, a tick, or the deadline check above ends the wait
    const ssize_t n = read(answer[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (result.answer.size() + static_cast<size_t>(n) > limits.maxAnswerBytes) {
      result.end = End::TooLong;
      break;
    }
    result.answer.append(buffer, static_cast<size_t>(n));
  }
  close(answer[0]);

  // How the program ended; one that stays after closing its output is also stopped at
  // the deadline.
  int wstatus = 0;
  while (result.end == End::Exited) {
    const pid_t done = waitpid(pid, &wstatus, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      result.end = End::TimedOut;
      break;
    }
    usleep(200);
  }
  if (result.end != End::Exited) {
    kill(-pid, SIGKILL);
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    return result;
  }
  if (WIFSIGNALED(wstatus)) {
    result.end = End::Signalled;
    result.code = WTERMSIG(wstatus);
  } else {
    result.code = WEXITSTATUS(wstatus);
  }
  return result;
}

std::string ReaderProcess::signalName(int number) {
  const char* abbrev = sigabbrev_np(number);
  const char* description = sigdescr_np(number);
  std::string name =
      abbrev != nullptr ? "SIG" + std::string(abbrev) : "signal " + std::to_string(number);
  if (description != nullptr) name += " (" + std::string(description) + ")";
  return name;
}
