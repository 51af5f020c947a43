#pragma once
// A modal question with two answers, over GTK 3.

namespace Platform {

// Shows `text` in a box titled `title` with the buttons `yes` and `no`; true when the
// user chose `yes`. Without a display, the question goes to standard error and the
// answer is no. Never throws.
bool askQuestion(const char* title, const char* text, const char* yes, const char* no);

}  // namespace Platform
