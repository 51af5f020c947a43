/*
 * Records the back buffer as a movie, one picture per call of frame(). start() sets the size and
 * resets the count without touching the file; the frame that finds the count at 0 opens it, and
 * stop() closes it. A failure to open, write or close goes through disable(), after which frame()
 * returns at once.
 */
#include "app/commands/MovieCapture.h"

#include <GL/gl.h>

#include <cstdio>

namespace {

constexpr int kFramesPerSecond = 33;

}  // namespace

void MovieCapture::disable(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  // start() does not set this again, so a later recording writes no frames.
  m_Enabled = false;
  const std::string text = "Cannot record the movie " + m_FileName + ": " + message +
                           "\nCapture stays off for the rest of the run.";
  m_Hooks.reportError(text.c_str());
}

void MovieCapture::start(int32_t width, int32_t height) {
  g_Recording = true;
  m_Width = width;
  m_Height = height;
  m_FrameCount = 0;
  std::fprintf(stderr, "Starting %d x %d capture to file: %s\n", width, height, m_FileName.c_str());
}

void MovieCapture::stop() {
  g_Recording = false;
  std::fprintf(stderr, "\n");
  if (!m_File.close()) disable(m_File.error());
}

void MovieCapture::frame() {
  if (!m_Enabled) return;

  // The stored size from the top-left corner of the window, bottom row first.
  m_Pixels.assign(size_t(m_Width) * size_t(m_Height) * 4, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  // OpenGL counts rows from the bottom: a 600-row movie in an 800-row window starts at row 200.
  glReadPixels(0, g_ScreenHeight - m_Height, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE,
               m_Pixels.data());

  if (m_FrameCount == 0 && !m_File.open(m_FileName.c_str(), m_Width, m_Height, kFramesPerSecond)) {
    disable(m_File.error());
    return;
  }
  if (!m_File.writeFrame(m_Pixels.data())) {
    disable(m_File.error());
    return;
  }
  m_FrameCount += 1;
  std::fprintf(stderr, "Wrote frame %d.\r", m_FrameCount);
}
