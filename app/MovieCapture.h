#pragma once
// The movie recorder: while g_Recording, every rendered frame becomes one frame of the
// Motion JPEG movie "movie.avi" (33 frames per second in the file, whatever the real
// frame rate). Process-wide, main thread only; the file is finished at process exit.
#include <cstdint>

namespace MovieCapture {

// Key R while not recording: g_Recording := true and the frame size := width x height;
// "Starting <w> x <h> capture to file: movie.avi" on standard error. The file is made
// by the first frame; a new recording writes a new file from its first frame.
void start(int32_t width, int32_t height);

// Key R while recording and q: g_Recording := false, "\n" on standard error, and the
// movie is finished so that it plays (a failure to finish is printed and shown).
void stop();

// Once per frame while g_Recording, after all drawing and before the swap: reads the
// frame size from the window's top-left corner out of the back buffer and appends it
// ("Wrote frame <n>.\r"). A failing library step prints its message, shows it in
// the "FATAL Error" box (g_CommandHooks.reportError: "Cannot record the movie
// movie.avi: <message>", and that capture stays off) and disables capture for the rest
// of the run; later frames return at once. Needs the window's
// GL context.
void frame();

}  // namespace MovieCapture
