#pragma once
// The panel's pixels kept between frames: ImGui's draw data of a frame is drawn into the
// window and the panel's box copied into a texture; a later frame whose draw data is
// the same draws that texture instead, one opaque quad. The panel window is opaque and
// nothing else is drawn over its box, so the frame is the same pixel for pixel.
#include <GL/gl.h>

#include <cstdint>

struct ImDrawData;

class PanelPicture {
 public:
  PanelPicture() = default;
  PanelPicture(const PanelPicture&) = delete;
  PanelPicture& operator=(const PanelPicture&) = delete;
  // Deletes the texture (needs the GL context that made it).
  ~PanelPicture();

  // Draws `data` into the current window's back buffer whose box (left, 0, width,
  // height) in window pixels, y down, holds all of it: from the kept texture when the
  // same data was drawn last into the same box, else through ImGui's OpenGL 2 back end,
  // then keeping the box. Data of more than one ImGui window (a popup may leave the
  // box) is drawn each time and not kept. Returns whether the kept texture was drawn.
  bool draw(ImDrawData* data, int left, int width, int height);

 private:
  GLuint m_Texture = 0;
  int m_Box[3] = {-1, -1, -1};  // left, width, height of the kept picture
  uint64_t m_Kept = 0;          // the hash of the data drawn into it
  bool m_Valid = false;
};
