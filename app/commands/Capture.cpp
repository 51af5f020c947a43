/*
 * Writes the window and the paint to image files and reads paint back in. serveCaptureRequests
 * works at the end of a frame, taking a shot when one was asked for and then feeding the movie.
 * Saving and loading the paint map share g_PaintMapFile and the global paint tree. Failures travel
 * as exceptions: the shot is wrapped in runFileCommand here, the other commands by their callers.
 */
#include "app/commands/Capture.h"

#include <GL/gl.h>

#include <cstdio>
#include <filesystem>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/commands/PaintMapBuilds.h"
#include "app/startup/BuildWindow.h"
#include "tiles/PaintMapFiles.h"
#include "vantor/Image/ImageFormat.h"
#include "vantor/System/Progress.h"

namespace {

using Vantor::Image::ImageRGB;
using Vantor::Image::ImageRGBA;

// The first three channels of `rgba`, top row first when `flip` (GL rows come bottom
// first).
ImageRGB toRgb(const ImageRGBA& rgba, bool flip) {
  ImageRGB rgb(rgba.w(), rgba.h(), 0);
  for (int y = 0; y < rgba.h(); ++y) {
    // With 600 rows, flipping makes output row 0 read GL row 599.
    const int from = flip ? rgba.h() - 1 - y : y;
    for (int x = 0; x < rgba.w(); ++x) {
      const ImageRGBA::Pixel& p = rgba.pixel(x, from);
      rgb.pixel(x, y) = ImageRGB::Pixel(p[0], p[1], p[2]);
    }
  }
  return rgb;
}

}  // namespace

void serveCaptureRequests(Application& app) {
  if (app.shotPending) {
    // Cleared before the attempt, so that a failing shot is reported once and not tried again in
    // each frame.
    app.shotPending = false;
    if (runFileCommand(app.hooks, &shotAndMap)) {
      // shotAndMap has already advanced the counter, so the files just written carry the number
      // before it.
      app.text.feedback.say("[Shot] wrote shot%04d.png and map%04d.png", g_ShotCounter - 1,
                            g_ShotCounter - 1);
    }
  }
  if (g_Recording) app.movie.frame();
}

void shotAndMap() {
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  ImageRGBA window(viewport[2], viewport[3], 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(viewport[0], viewport[1], viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE,
               window.raw());
  char name[32];
  std::snprintf(name, sizeof(name), "shot%04d.png", g_ShotCounter);
  Vantor::Image::saveImage(name, toRgb(window, true));

  ImageRGBA paint;
  g_PaintTree->readPaint(paint.pixels());
  std::snprintf(name, sizeof(name), "map%04d.png", g_ShotCounter);
  Vantor::Image::saveImage(name, toRgb(paint, false));
  // Reached only when both saves succeeded; after a failure the next shot uses the same number
  // again.
  ++g_ShotCounter;
}

std::string savePaintMap() {
  const char* file = g_PaintMapFile.c_str();
  const Vantor::GPUTex::RenderTarget2D& map = *g_PaintTree->paintMap().target(0);
  char line[512];
  const Vantor::Image::ImageText build = paintMapBuildText(runningBuild(*g_Application));
  // The product is formed in 64 bits, so that large sides cannot overflow it. A map of exactly
  // 2048 x 2048 already takes the branch with progress.
  if (int64_t(map.width()) * map.height() < int64_t(2048) * 2048) {
    g_PaintTree->savePaint(file, {}, build);
  } else {
    // A large map: its progress on the console and in the window, where q or Escape
    // cancels it, the old file left as it was.
    std::fprintf(stderr, "[Paint map] saving %s ", file);
    try {
      // Scoped to the try block, so the window object is destroyed before the line for a finished
      // or a cancelled save is written.
      BuildWindow window;
      Vantor::System::Progress::phase((std::string("saving ") + file).c_str());
      Vantor::System::ProgressBar::start(map.height());
      g_PaintTree->savePaint(
          file, [](int written, int) { Vantor::System::ProgressBar::update(written); }, build);
    } catch (const BuildCancelled&) {
      // A cancel is not a failure: it returns its line normally, and runFileCommand counts the
      // command as successful.
      std::snprintf(line, sizeof line, "[Paint map] saving cancelled, %s left as it was", file);
      std::fprintf(stderr, "\n%s\n", line);
      return line;
    }
    Vantor::System::ProgressBar::end();
  }
  std::error_code error;
  // With an error code file_size does not throw; if the size cannot be read, the line says 0.0 MB.
  const double bytes = double(std::filesystem::file_size(file, error));
  std::snprintf(line, sizeof line, "[Paint map] saved %s (%d x %d, %.1f MB)", file, map.width(),
                map.height(), error ? 0.0 : bytes / (1024.0 * 1024.0));
  std::fprintf(stderr, "%s\n", line);
  return line;
}

std::string loadPaintMap() {
  std::string note;
  // The map is prepared before loadPaint is entered, so a failure while reading it leaves the
  // paint alone.
  g_PaintTree->paintMap().loadPaint(
      paintMapForThisBuild(*g_Application, g_PaintMapFile.c_str(), note));
  return note;
}

std::string openPaintMap() {
  std::string note;
  g_PaintTree->paintMap().copyIntoPaint(
      paintMapForThisBuild(*g_Application, g_PaintMapFile.c_str(), note));
  return note;
}
