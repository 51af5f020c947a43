#pragma once
// The answer of a command: a short line on standard error that the normal view also
// shows at its bottom right for two seconds (the help panel is at the bottom left).
#include <chrono>
#include <string>

class Feedback {
 public:
  // The time a message stays on screen.
  static constexpr double kShownMs = 2000.0;

  // Writes the formatted line and a newline to standard error and shows it.
  void say(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Shows `line` without writing it (the command wrote its own console line).
  void show(const std::string& line);
  // The line shown now: the last one, for kShownMs after it came; "" after that.
  std::string current() const;
  // Draws current() with g_Font at the bottom right of the screen frame (set by the
  // caller), `inset` pixels left of the window's right edge, opaque, on a dark band so
  // that it reads on every background.
  void draw(int inset = 0) const;

 private:
  std::string m_Line;
  std::chrono::steady_clock::time_point m_Since;
};
