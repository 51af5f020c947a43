#pragma once
#include <string>

namespace Vantor {
namespace CppHelpers {

// Formats printf-style into one process-wide 4096-character buffer (cut to fit) and
// returns it; the text is valid until the next call, so print it at once.
const char* format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Every character of the file, read in text mode. Throws Vantor::Errors::Fatal
// "[loadFileIntoString] - file '<name>' not found" when it cannot be opened and
// "... could not be read" when it opens but reading fails (a folder, for instance).
std::string loadFileIntoString(const char* fileName);

}  // namespace CppHelpers
}  // namespace Vantor
