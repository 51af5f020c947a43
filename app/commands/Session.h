#pragma once
// The session of the running program: the session file that key S (and Ctrl+S) saves
// the whole work to, the recovery file beside it that the autosave writes in the
// background every so often when something changed, and the restore of a session
// read at start-up. Main thread only, except the background write.
#include <chrono>
#include <cstdint>
#include <future>
#include <string>

#include "app/commands/SessionFile.h"

struct Application;

struct SessionState {
  // The session file; "" until --session gives one or the first save (then "<model's
  // stem>.qms" in the working folder).
  std::string file;
  // Where the autosave writes: "<session without .qms>.recovery.qms" beside the session,
  // or "<model's stem>.recovery.qms" in the working folder without one.
  std::string recoveryFile;
  // The model's absolute path and hash.
  std::string modelPath, modelHash;
  // Seconds between autosaves (0: none).
  double autosaveSeconds = 60.0;
  // What the running program held (the paint map's revision and the settings' text)
  // when the session file last got it, and when the recovery file last got it; and when
  // the last autosave began.
  struct Mark {
    uint64_t revision = UINT64_MAX;
    std::string settings;
    bool operator==(const Mark& o) const {
      return revision == o.revision && settings == o.settings;
    }
  };
  Mark saved, autosaved;
  std::chrono::steady_clock::time_point lastAutosave = std::chrono::steady_clock::now();
  // The autosave being written.
  std::future<void> writing;
  // Whether the window's loop runs (the recovery file of a run cut short before it is
  // kept).
  bool running = false;
};

// The recovery file of the session `file`.
std::string recoveryFileOf(const std::string& file);
// The recovery file of a run without a session on the model `modelPath`.
std::string modelRecoveryFile(const std::string& modelPath);

// What the running program is: the model, the build options, the view, the brush and
// the layers' settings (g_PaintTree built).
SessionData captureSession(const Application& app);

// Saves the session to app.session.file (made "<model's stem>.qms" when empty) and
// removes the recovery file; returns the line said ("[Session] saved FILE (2 layers,
// 1.2 MB)"). Throws the Fatal of writeSessionFile.
std::string saveSession(Application& app);

// Called every frame: once app.session.autosaveSeconds have passed since the last
// autosave, and something changed since the last save, the session is read and written
// to the recovery file on a thread of its own (one at a time; not during a stroke).
void autosaveTick(Application& app);

// After the build: the layers of the session `file` (read as `data`), its view and its
// brush become the running program's, with no undo step; they count as saved unless
// `file` is the recovery file. Throws the Fatal of
// readSessionLayers, the paint then as it was.
void restoreSession(Application& app, const SessionData& data, const std::string& file);

// What the running program holds now counts as saved: the autosave waits for a change.
void markSessionSaved(Application& app);
// Whether the running program holds work the session file lacks.
bool sessionChanged(const Application& app);

// A clean end of the run: waits for an autosave being written and removes the recovery
// file (once the loop runs).
void endSession(Application& app);
