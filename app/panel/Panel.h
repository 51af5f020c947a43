#pragma once
// The painter's panel: a fixed window along the right side of the view, drawn with Dear
// ImGui over the frame (the view keeps the whole window, so picks and aspect are those
// of the frame without it): the brush, the colour, the layers, the undo history, the
// files and the status, each control changing the same state as the keys. Events reach it before
// the view manipulator; those over the panel, or while one of its controls is held or one of its
// fields has the keyboard, stay there. Tab shows and hides it. Main thread only.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>

#include "app/Globals.h"
#include "app/panel/PanelPicture.h"

struct Application;

class Panel {
 public:
  // The panel's width in pixels at font scale 1.
  static constexpr float kWidth = 300.0f;

  // Makes the ImGui context and its GLUT and OpenGL 2 back ends for the current window,
  // shown or not, its text `fontScale` times the 13 pixels of the default font; then
  // puts its event filters in front of the shell's slots (call after the view
  // manipulator installed its own).
  void init(bool shown, float fontScale);
  bool ready() const { return m_Ready; }
  bool shown() const { return m_Ready && m_Shown; }
  void toggle() { m_Shown = !m_Shown; }
  // The pixels the panel covers at the right of the window (0 while hidden).
  int width() const { return shown() ? int(kWidth * m_Scale) : 0; }

  // Draws the panel over the frame and acts on what the user changed in it; nothing
  // while hidden. Needs g_PaintTree.
  void draw(Application& app);

  // The filters: true when the event stays in the panel.
  bool button(int32_t x, int32_t y, int32_t code, int32_t flags);
  bool motion(int32_t x, int32_t y);
  bool keyDown(uint8_t key);
  bool keyUp(uint8_t key);

  // Whether window point (x, y) is over the panel (false while hidden).
  bool covers(int32_t x, int32_t y) const;
  // Whether keys are the panel's: one of its fields is typed into, or the pointer is over
  // it.
  bool ownsKeys() const;

 private:
  void brushSection(Application& app);
  void colourSection();
  void layersSection();
  void historySection(Application& app);
  void statusSection(const Application& app);
  void filesSection();
  // Runs `command` after this frame, outside the drawing (a file command may open a box
  // or a progress window of its own).
  void later(std::function<void(Application&)> command);
  // Gives the keys that wait to ImGui, at most one change of each a frame, until the
  // field lets the keyboard go; those after that go to the view's slots.
  void serveKeys();
  // Remembers the brush colour among the last ones used (the newest first).
  void rememberColour(const BrushColor& colour);

  bool m_Ready = false;
  bool m_Shown = true;
  float m_Scale = 1.0f;
  // The panel's box of the last frame, in window pixels.
  float m_Left = 0.0f, m_Bottom = 0.0f;
  // The buttons pressed on the panel, and releases that wait for a frame to have seen
  // the press (ImGui 1.86 reads the buttons once a frame).
  std::array<bool, 3> m_Held{}, m_ReleaseDue{}, m_SeenDown{};
  // Key presses and releases for a field, in order, given to ImGui before a frame: at
  // most one change of each key a frame, so that none is lost between two frames.
  struct KeyEvent {
    uint8_t key;
    bool down;
    int32_t modifiers;  // the shell's modifier bits when the key came
  };
  // One key event for ImGui.
  void giveKey(const KeyEvent& e);
  std::deque<KeyEvent> m_Keys;
  // Frames to wait before the next key, after one that may end a field's input.
  int m_WaitFrames = 0;
  // The command of a button, run once the frame is drawn; the bake's size.
  std::function<void(Application&)> m_Later;
  int m_BakeSize[2] = {1024, 1024};
  // The process's resident size shown, and the panel time of its next reading.
  double m_MemoryMb = 0.0, m_MemoryAt = 0.0;
  // The panel's pixels of the last frame, drawn again while nothing in it changed.
  PanelPicture m_Picture;

 public:
  // Runs the command left by later(), if any (the GLUT timer's callback).
  void runLater(Application& app);
  // The colour last seen, the one before it and the last 12 colours used; the hex
  // field, which holds six digits at most.
  BrushColor m_Seen{0, 0, 255}, m_Previous{0, 0, 255};
  std::deque<BrushColor> m_Recent;
  char m_Hex[7] = "0000FF";
};
