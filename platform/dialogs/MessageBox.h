#pragma once
// Modal message boxes with a title, a text and an icon, over GTK 3. When no display
// can be opened, the title and the text go to standard error instead.

namespace Platform {

enum class MessageIcon { Information, Error };

// Shows the box and returns once the user has closed it. Never throws.
void showMessageBox(const char* title, const char* text, MessageIcon icon);

}  // namespace Platform
