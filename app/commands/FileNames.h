#pragma once
// The parts of a file path that the exports name their files by.
#include <string>

// The path without its folder: the text after the last '/'.
std::string baseName(const std::string& path);

// The path without the extension of its file name (the text from the file name's last
// '.'), or the path itself when the file name has none.
std::string withoutExtension(const std::string& path);
