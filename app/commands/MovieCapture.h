#pragma once
// The movie recorder: while g_Recording, every rendered frame becomes one frame of the
// Motion JPEG movie "movie.avi" (33 frames per second in the file, whatever the real
// frame rate). Main thread only; a movie still open is finished when the recorder is
// destroyed (the application's recorder at process exit).
#include <cstdint>
#include <string>
#include <vector>

#include "app/commands/CommandHooks.h"
#include "platform/movie/MovieFile.h"

class MovieCapture {
 public:
  // Failures are shown through `hooks` (not owned, outlives the recorder).
  explicit MovieCapture(const CommandHooks& hooks) : m_Hooks(hooks) {}
  MovieCapture(const MovieCapture&) = delete;
  MovieCapture& operator=(const MovieCapture&) = delete;

  // Key R while not recording: g_Recording := true and the frame size := width x
  // height; "Starting <w> x <h> capture to file: movie.avi" on standard error. The file
  // is made by the first frame; a new recording writes a new file from its first frame.
  void start(int32_t width, int32_t height);

  // Key R while recording and q: g_Recording := false, "\n" on standard error, and the
  // movie is finished so that it plays (a failure to finish is printed and shown).
  void stop();

  // Once per frame while g_Recording, after all drawing and before the swap: reads the
  // frame size from the window's top-left corner out of the back buffer and appends it
  // ("Wrote frame <n>.\r"). A failing library step prints its message, shows it in the
  // "FATAL Error" box (reportError: "Cannot record the movie movie.avi: <message>", and
  // that capture stays off) and disables capture for the rest of the run; later frames
  // return at once. Needs the window's GL context.
  void frame();

  // The frames written since the last start, and the movie's file.
  int32_t frameCount() const { return m_FrameCount; }
  const std::string& fileName() const { return m_FileName; }

 private:
  // A failed step: its message on the console and in the box, and no capture after it.
  void disable(const std::string& message);

  const CommandHooks& m_Hooks;
  std::string m_FileName = "movie.avi";
  int32_t m_Width = -1, m_Height = -1;
  bool m_Enabled = true;  // false after any capture failure, for the rest of the run
  int32_t m_FrameCount = 0;
  std::vector<uint8_t> m_Pixels;
  Platform::MovieFile m_File;
};
