#pragma once
// The texts of --help and --version.

#include <string>

// The usage line, the mesh formats, every option and every key of the window, for
// standard output.
std::string usageText();

// "quiltmap <version>\n".
const char* versionText();
