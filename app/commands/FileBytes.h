#pragma once
// Whole files written at once: the old file is replaced only by a complete new one.
#include <cstddef>
#include <string>
#include <vector>

// Writes the parts of `parts` one after another as the file `fileName` (through a
// ReplacingFile). Throws Vantor::Errors::Fatal "Unable to save <fileName> (<reason>)"
// when it cannot be written.
void writeFileBytes(const char* fileName, const std::vector<std::string>& parts);
