#pragma once
// A read that runs in a program of its own: the program is started with exec in a
// child process, answers on its standard output and leaves; the caller collects the
// answer while it waits and learns how the program ended. Whatever the program does
// to its own memory stays in its process, and nothing of the caller's (threads,
// window, display connection, GL context, open files) reaches it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ReaderProcess {
 public:
  enum class End {
    Exited,     // the program ended by itself; `code` is its exit status
    Signalled,  // a signal ended it; `code` is the signal number
    TimedOut,   // it ran past `seconds` and was killed
    TooLong,    // it answered more than `maxAnswerBytes` and was killed
    NotStarted  // exec failed; `code` is the errno of the failure
  };
  struct Limits {
    double seconds = 120.0;
    size_t maxAnswerBytes = SIZE_MAX;
  };
  struct Result {
    End end;
    int code;
    std::string answer;  // every byte the program wrote on its standard output
  };

  // Runs argv[0] (a path; no search) with the arguments argv[1..], standard input
  // from /dev/null, standard error shared with the caller, no other open file, and
  // the caller's environment without the display variables (DISPLAY,
  // WAYLAND_DISPLAY, XAUTHORITY), with the "NAME=value" entries of `environment`
  // put in place of (or beside) the caller's. The child is started with posix_spawn
  // (exec in a child that shares nothing it could break and copies no page table),
  // so a caller with many threads and a large address space is safe and quick. The
  // program runs in a process group of its own, which is killed (SIGKILL) once
  // `limits.seconds` have passed or once the answer grows past `limits.maxAnswerBytes`. Throws
  // Vantor::Errors::Fatal when the pipe cannot be made; argv must not be empty.
  static Result run(const std::vector<std::string>& argv,
                    const std::vector<std::string>& environment, const Limits& limits);

  // "SIGSEGV (Segmentation fault)" for signal `number`.
  static std::string signalName(int number);
};
