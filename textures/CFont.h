#pragma once
// The bitmap font of the on-screen text: glyphs from a glyph sheet, repacked into one
// texture, each text drawn as one batch of quads. Needs a current GL context
// from construction on; main thread only.
#include <GL/gl.h>

#include <memory>
#include <string>

#include "textures/CTexture.h"
#include "textures/GlyphSheet.h"

class CFont {
 public:
  // Loads the glyph sheet `sheet` through loadTexture, scans and repacks it and uploads
  // the glyph texture with all its mipmap levels (black transparent). Throws CCorbelException for a
  // sheet that cannot be read or does not hold exactly the 94 glyphs (see scanGlyphs).
  explicit CFont(const char* sheet = "default.tga");
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;

  // Draws `text` (not null) with the top left of its first line at (x, y) in the
  // current modelview, lines 0.03 high going to larger y (a projection with y growing
  // downwards shows them top to bottom), in the current colour. Empty lines take no
  // room; characters outside ' ' to '~' are left out. Saves and restores the enable
  // state and the modelview matrix.
  void drawText(double x, double y, const char* text) const;

  // How far drawText advances over the one line `text` (not null): 0.03 a unit, the
  // widest glyph one unit, the space half a unit; characters without a glyph add nothing.
  double textWidth(const char* text) const;

  const GlyphMetrics& metrics() const { return m_Metrics; }

 private:
  // Between glBegin(GL_QUADS) and glEnd: the quads of one line of glyphs and spaces
  // from (0, row), one unit high.
  void emitLine(const std::string& line, double row) const;
  void upload();

  GlyphMetrics m_Metrics;
  std::unique_ptr<CTexture> m_Texture;
  GLuint m_TextureName = 0;
};
