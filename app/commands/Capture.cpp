#include "app/commands/Capture.h"

#include <GL/gl.h>

#include <cstdio>

#include "app/Application.h"
#include "app/Globals.h"
#include "vantor/Image/ImageFormat.h"

namespace {

using Vantor::Image::ImageRGB;
using Vantor::Image::ImageRGBA;

// The first three channels of `rgba`, top row first when `flip` (GL rows come bottom
// first).
ImageRGB toRgb(const ImageRGBA& rgba, bool flip) {
  ImageRGB rgb(rgba.w(), rgba.h(), 0);
  for (int y = 0; y < rgba.h(); ++y) {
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
    app.shotPending = false;
    runFileCommand(app.hooks, &shotAndMap);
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
  ++g_ShotCounter;
}

void savePaintMap() { g_PaintTree->savePaint(g_PaintMapFile.c_str()); }

void loadPaintMap() { g_PaintTree->loadPaint(g_PaintMapFile.c_str()); }
