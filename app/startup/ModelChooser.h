#pragma once
// The file chooser for a model to paint, filtered to the formats the readers take.
#include <string>

// The model the user chose in a chooser titled `title`; "" when cancelled or without a
// display.
std::string chooseModelFile(const char* title);

// The session file (.qms) the user chose; "" when cancelled or without a display.
std::string chooseSessionFile(const char* title);
