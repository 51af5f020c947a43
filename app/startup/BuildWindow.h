#pragma once
// The window while the model loads and builds: a progress bar with the phase's name
// and how far it has come, redrawn from the build's own progress reports, and the keys
// q and Escape, which cancel the build. The console progress goes on as before.

#include <cstdint>
#include <string>
#include <thread>

#include "app/input/ViewManipulator.h"
#include "vantor/System/Progress.h"

// What a cancelled build throws up to start-up, which ends the program with status 0.
struct BuildCancelled {};

class BuildWindow : public Vantor::System::ProgressWatcher {
 public:
  // Takes over the progress reports and the window's slots (drawing, keys and mouse)
  // on the calling thread, the one of the window's GL context; the window is open.
  // Registers itself as g_Application->building.
  BuildWindow();
  // Gives the slots and the reports back.
  ~BuildWindow() override;
  BuildWindow(const BuildWindow&) = delete;
  BuildWindow& operator=(const BuildWindow&) = delete;

  // A new phase: drawn at once.
  void phase(const char* name) override;
  // On the window's thread, at most once a frame (16 ms): handles the window's events
  // and draws the bar at `fraction` (negative: a bar that only shows the work goes on).
  // Throws BuildCancelled once q or Escape was pressed. Other threads are ignored.
  void progress(double fraction) override;

  // The key slot of the build: q and Escape ask for the cancel.
  void key(uint8_t key);
  // Draws the bar, the phase and the hint, keeping the GL state of the build.
  void draw() const;

 private:
  // Handles the window's events, redraws and throws when cancelled.
  void frame();

  std::thread::id m_Owner;
  std::string m_Phase = "loading";
  double m_Fraction = -1.0;
  uint32_t m_LastFrame = 0;
  uint32_t m_Started = 0;
  bool m_Cancelled = false;
  Vantor::System::ProgressWatcher* m_Previous = nullptr;
  Vantor::SimpleUI::RenderHandler m_Render;
  Vantor::SimpleUI::KeyHandler m_Key;
  Vantor::SimpleUI::ButtonHandler m_Button;
  Vantor::SimpleUI::MotionHandler m_Motion;
};
