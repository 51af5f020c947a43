#pragma once
// The modal file chooser for opening a file, over GTK 3.
#include <string>
#include <vector>

namespace Platform {

// Asks for an existing file in a chooser titled `title`, showing only files whose
// names end in one of `extensions` (lower-case, with the dot; empty: every file).
// Returns the chosen path, or "" when the user cancelled or there is no display.
// Never throws.
std::string chooseFileToOpen(const char* title, const std::vector<std::string>& extensions);

}  // namespace Platform
