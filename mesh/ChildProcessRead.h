#pragma once
// A read that runs in a child process: the child produces an answer on a pipe and
// leaves; the parent collects the answer while it waits, and learns how the child
// ended. Whatever the child does to its own memory stays in the child.

#include <functional>
#include <string>

class ChildProcessRead {
 public:
  enum class End { Exited, Signalled, TimedOut };
  struct Result {
    End end;
    int code;            // exit status (Exited) or signal number (Signalled)
    std::string answer;  // every byte the child wrote, complete or not
  };

  // Forks; the child calls `produce` with the write end of the pipe and leaves with
  // _exit (status 0 when `produce` returns, 1 when it throws), so no exit handler,
  // stream flush or destructor of the parent's objects runs in it. `produce` must
  // touch nothing the parent shares with the outside (window, display connection, GL
  // context, files it writes). The parent flushes its streams before the fork, reads
  // the answer while it waits and kills the child (SIGKILL) once `limitSeconds` have
  // passed. Throws Vantor::Errors::Fatal when the pipe or the fork cannot be made.
  static Result run(const std::function<void(int fd)>& produce, double limitSeconds);

  // Writes all `size` bytes at `data` to `fd`; false when the pipe refuses them.
  static bool writeAll(int fd, const void* data, size_t size);

  // "SIGSEGV (Segmentation fault)" for signal `number`.
  static std::string signalName(int number);
};
