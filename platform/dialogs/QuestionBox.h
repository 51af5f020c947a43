#pragma once
// Modal questions with two or more answers, over GTK 3.
#include <string>
#include <vector>

namespace Platform {

// Shows `text` in a box titled `title` with the buttons `yes` and `no`; true when the
// user chose `yes`. Without a display, the question goes to standard error and the
// answer is no. Never throws.
bool askQuestion(const char* title, const char* text, const char* yes, const char* no);

// Shows `text` in a box titled `title` with one button per answer, the first the default;
// returns the index of the answer chosen, or -1 when the box was closed or there is no
// display (the question then goes to standard error). Never throws.
int askChoice(const char* title, const char* text, const std::vector<std::string>& answers);

}  // namespace Platform
