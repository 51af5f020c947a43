/*
 * Decides for each frame whether the panel goes through ImGui again or is replayed as one textured
 * quad. draw() hashes the frame's draw data and compares hash and box with those kept from the
 * last copy; a match replays the texture, while a mismatch draws through the back end and then
 * copies the box out of the framebuffer. Data with several draw lists or with a callback goes
 * around the kept picture and marks it invalid. The calls need the GL context that owns the
 * texture to be current.
 */
#include "app/panel/PanelPicture.h"

#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>

#include <functional>
#include <string_view>

namespace {

// Mixes the bytes of `bytes` into `h`.
uint64_t mix(uint64_t h, const void* bytes, size_t size) {
  // An empty buffer may come as null with size 0, which string_view accepts.
  const uint64_t part =
      std::hash<std::string_view>()(std::string_view(static_cast<const char*>(bytes), size));
  return (h ^ part) * 0x100000001b3ull + size;
}

// The hash of everything ImGui's back end reads from `data`.
uint64_t hashOf(const ImDrawData& data) {
  uint64_t h = 0xcbf29ce484222325ull;
  h = mix(h, &data.DisplayPos, sizeof data.DisplayPos);
  h = mix(h, &data.DisplaySize, sizeof data.DisplaySize);
  h = mix(h, &data.FramebufferScale, sizeof data.FramebufferScale);
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImDrawList& list = *data.CmdLists[l];
    h = mix(h, list.VtxBuffer.Data, size_t(list.VtxBuffer.Size) * sizeof(ImDrawVert));
    h = mix(h, list.IdxBuffer.Data, size_t(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
    for (const ImDrawCmd& c : list.CmdBuffer) {
      // The fields are hashed one by one because the struct's padding bytes have no defined value
      // and could make equal frames look different.
      h = mix(h, &c.ClipRect, sizeof c.ClipRect);
      h = mix(h, &c.TextureId, sizeof c.TextureId);
      h = mix(h, &c.VtxOffset, sizeof c.VtxOffset);
      h = mix(h, &c.IdxOffset, sizeof c.IdxOffset);
      h = mix(h, &c.ElemCount, sizeof c.ElemCount);
    }
  }
  return h;
}

// Whether a command of `data` draws through a callback, which the picture cannot hold.
bool hasCallbacks(const ImDrawData& data) {
  for (int l = 0; l < data.CmdListsCount; ++l)
    for (const ImDrawCmd& c : data.CmdLists[l]->CmdBuffer)
      if (c.UserCallback != nullptr) return true;
  return false;
}

// The texture's texels on the box (left, 0, width, height) of a window `height` pixels
// high, texel for pixel.
void drawKept(GLuint texture, int left, int width, int height) {
  // The attribute stack does not hold the matrices, so both are pushed separately.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  // With the viewport set to the box, the quad from -1 to 1 covers exactly width x height pixels,
  // one for each texel.
  glViewport(left, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_FOG);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Replacing ignores the current colour, which would otherwise tint the picture.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex2f(-1.0f, -1.0f);
  glTexCoord2f(1.0f, 0.0f);
  glVertex2f(1.0f, -1.0f);
  glTexCoord2f(1.0f, 1.0f);
  glVertex2f(1.0f, 1.0f);
  glTexCoord2f(0.0f, 1.0f);
  glVertex2f(-1.0f, 1.0f);
  glEnd();
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

}  // namespace

PanelPicture::~PanelPicture() {
  if (m_Texture != 0) glDeleteTextures(1, &m_Texture);
}

bool PanelPicture::draw(ImDrawData* data, int left, int width, int height) {
  if (data == nullptr || width <= 0 || height <= 0) return false;
  if (data->CmdListsCount != 1 || hasCallbacks(*data)) {
    ImGui_ImplOpenGL2_RenderDrawData(data);
    m_Valid = false;
    return false;
  }
  const uint64_t h = hashOf(*data);
  const bool sameBox = m_Box[0] == left && m_Box[1] == width && m_Box[2] == height;
  if (m_Valid && sameBox && h == m_Kept) {
    drawKept(m_Texture, left, width, height);
    return true;
  }
  ImGui_ImplOpenGL2_RenderDrawData(data);

  // Keep the box as drawn: the back buffer's rows from the bottom of the window.
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  if (m_Texture == 0) glGenTextures(1, &m_Texture);
  glBindTexture(GL_TEXTURE_2D, m_Texture);
  // Storage is made anew only when the box changes. The first box kept differs from the initial -1
  // values, since width and height are positive here, so the texture has storage before the copy
  // below.
  if (!sameBox) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  // This reads the framebuffer as it is now, so it has to follow the back end's drawing directly.
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, left, 0, width, height);
  glBindTexture(GL_TEXTURE_2D, GLuint(bound));
  m_Box[0] = left;
  m_Box[1] = width;
  m_Box[2] = height;
  m_Kept = h;
  m_Valid = true;
  return false;
}
