#pragma once
// Failure reporting of the support library: the fatal-error exception, hard and
// throwing assertions and the "[caller]" annotation that wrappers add.

#include <cstdarg>
#include <cstddef>

namespace Vantor {
namespace Errors {

// Copies `message` (not null) into `buffer` of `size` characters, cut to fit.
void copyMessage(char* buffer, size_t size, const char* message);
// Formats printf-style into `buffer` of `size` characters, cut to fit.
void formatMessage(char* buffer, size_t size, const char* format, va_list args);

// The text of an exception that holds only its message: the buffer is the first and
// only member, so a caught object reads as a C string; a longer message is cut to
// Size - 1 characters. Copies are plain copies of the buffer.
template <int Size>
class MessageText {
 public:
  static constexpr int kMessageSize = Size;

  // Copies `message` (not null) into the buffer, cut to fit.
  explicit MessageText(const char* message) { copyMessage(m_Message, Size, message); }

  const char* message() const { return m_Message; }

  char m_Message[Size];
};

// The exception every support-library module throws, of at most 1023 characters.
class Fatal : public MessageText<1024> {
 public:
  using MessageText::MessageText;
};

// Formats printf-style (cut to the buffer) and throws Fatal holding the message.
[[noreturn]] void fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes "**ASSERT FAILED** <expr>, file <file>, line <line>\n" on standard error and
// ends the process at once with status -1; no exception, no destructor runs.
[[noreturn]] void assertFailed(const char* expression, const char* file, int line);

// Throws Fatal "**ASSERT FAILED** <expr>, file <file>, line <line>" (no newline).
[[noreturn]] void throwAssertFailed(const char* expression, const char* file, int line);

// Throws a new Fatal: the caught message, a newline and "  [caller] file <file>, line
// <line>". Each wrapping layer so appends one line.
[[noreturn]] void rethrowWithCaller(const Fatal& caught, const char* file, int line);

}  // namespace Errors
}  // namespace Vantor

// Hard assertion: for invariants whose breach could corrupt memory.
#define VANTOR_ASSERT(cond) \
  ((cond) ? (void)0 : ::Vantor::Errors::assertFailed(#cond, __FILE__, __LINE__))

// Hard assertion with a fixed expression text instead of the condition's own.
#define VANTOR_ASSERT_TEXT(cond, text) \
  ((cond) ? (void)0 : ::Vantor::Errors::assertFailed(text, __FILE__, __LINE__))

// Throwing assertion: a Fatal carrying the expression text, file and line.
#define VANTOR_CHECK(cond) \
  ((cond) ? (void)0 : ::Vantor::Errors::throwAssertFailed(#cond, __FILE__, __LINE__))

// Throwing assertion with a fixed expression text.
#define VANTOR_CHECK_TEXT(cond, text) \
  ((cond) ? (void)0 : ::Vantor::Errors::throwAssertFailed(text, __FILE__, __LINE__))

// Fatal error whose message ends with ", file <file>, line <line>" of the check.
#define VANTOR_FATAL_AT(message) \
  ::Vantor::Errors::fatal("%s, file %s, line %d", message, __FILE__, __LINE__)

// Runs `statement`; a Fatal passing through gets one "[caller]" line naming this place.
#define VANTOR_CALLER(statement)                                             \
  do {                                                                       \
    try {                                                                    \
      statement;                                                             \
    } catch (const ::Vantor::Errors::Fatal& vantorCaught) {                  \
      ::Vantor::Errors::rethrowWithCaller(vantorCaught, __FILE__, __LINE__); \
    }                                                                        \
  } while (0)
