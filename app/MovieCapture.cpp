#include "app/MovieCapture.h"

#include <GL/gl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/Commands.h"
#include "platform/movie/MovieFile.h"

namespace MovieCapture {

namespace {

constexpr int kFramesPerSecond = 33;

struct Recorder {
  std::string fileName = "movie.avi";
  int32_t width = -1, height = -1;
  bool enabled = true;  // false after any capture failure, for the rest of the run
  int32_t frameCount = 0;
  std::vector<uint8_t> pixels;
  // Destroyed at process exit, which finishes a movie still open.
  Platform::MovieFile file;
};

Recorder& recorder() {
  static Recorder r;
  return r;
}

// A failed step: its message on the console and in the box, and no capture after it.
void disable(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  Recorder& r = recorder();
  r.enabled = false;
  const std::string text = "Cannot record the movie " + r.fileName + ": " + message +
                           "\nCapture stays off for the rest of the run.";
  g_CommandHooks.reportError(text.c_str());
}

}  // namespace

void start(int32_t width, int32_t height) {
  Recorder& r = recorder();
  g_Recording = true;
  r.width = width;
  r.height = height;
  r.frameCount = 0;
  std::fprintf(stderr, "Starting %d x %d capture to file: %s\n", width, height, r.fileName.c_str());
}

void stop() {
  Recorder& r = recorder();
  g_Recording = false;
  std::fprintf(stderr, "\n");
  if (!r.file.close()) disable(r.file.error());
}

void frame() {
  Recorder& r = recorder();
  if (!r.enabled) return;

  // The stored size from the top-left corner of the window, bottom row first.
  r.pixels.assign(size_t(r.width) * size_t(r.height) * 4, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, g_ScreenHeight - r.height, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE,
               r.pixels.data());

  if (r.frameCount == 0 && !r.file.open(r.fileName.c_str(), r.width, r.height, kFramesPerSecond)) {
    disable(r.file.error());
    return;
  }
  if (!r.file.writeFrame(r.pixels.data())) {
    disable(r.file.error());
    return;
  }
  r.frameCount += 1;
  std::fprintf(stderr, "Wrote frame %d.\r", r.frameCount);
}

}  // namespace MovieCapture
