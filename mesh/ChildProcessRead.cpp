#include "mesh/ChildProcessRead.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "vantor/Errors/Errors.h"

ChildProcessRead::Result ChildProcessRead::run(const std::function<void(int fd)>& produce,
                                               double limitSeconds) {
  int fds[2];
  if (pipe(fds) != 0) {
    Vantor::Errors::fatal("[ChildProcessRead] cannot make a pipe: %s", std::strerror(errno));
  }
  // A larger pipe saves switches between the two processes on big answers (best effort).
  fcntl(fds[1], F_SETPIPE_SZ, 1 << 18);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    Vantor::Errors::fatal("[ChildProcessRead] cannot fork: %s", std::strerror(errno));
  }
  if (pid == 0) {
    // The child: answer, then leave without running anything of the parent's.
    close(fds[0]);
    int status = 0;
    try {
      produce(fds[1]);
    } catch (...) {
      status = 1;
    }
    _exit(status);
  }
  close(fds[1]);

  // Collect the answer until the child closes the pipe or the time is up.
  Result result{End::Exited, 0, {}};
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
  char buffer[1 << 16];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.end = End::TimedOut;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;  // the deadline check above ends the wait
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.answer.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);

  // How the child ended; one that stays after closing the pipe is also stopped at the
  // deadline.
  int status = 0;
  while (result.end != End::TimedOut) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      result.end = End::TimedOut;
      break;
    }
    usleep(200);
  }
  if (result.end == End::TimedOut) {
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return result;
  }
  if (WIFSIGNALED(status)) {
    result.end = End::Signalled;
    result.code = WTERMSIG(status);
  } else {
    result.code = WEXITSTATUS(status);
  }
  return result;
}

bool ChildProcessRead::writeAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::string ChildProcessRead::signalName(int number) {
  const char* abbrev = sigabbrev_np(number);
  const char* description = sigdescr_np(number);
  std::string name =
      abbrev != nullptr ? "SIG" + std::string(abbrev) : "signal " + std::to_string(number);
  if (description != nullptr) name += " (" + std::string(description) + ")";
  return name;
}
