#include "textures/CFont.h"

#include <GL/glu.h>

#include <string>

#include "textures/TextureFiles.h"

namespace {

constexpr char kFirstCode = ' ';
constexpr char kLastCode = '~';
constexpr double kLineHeight = 0.03;

// The line being drawn, grown to the longest text so far.
std::string s_Line;

}  // namespace

CFont::CFont(const char* sheet) {
  const std::unique_ptr<CTexture> glyphs = loadTexture(sheet);
  scanGlyphs(*glyphs, m_Metrics);
  m_Texture = repackGlyphs(*glyphs, m_Metrics);
  m_Texture->computeAlpha(0, 0, 0, 0);
  upload();
}

void CFont::emitLine(const std::string& line, double row) const {
  // The glyph of code c, k = c - '!': the band is one unit high, the glyph r = its width
  // against the widest wide, cut from cell (k mod 10, k div 10) of the glyph texture;
  // the quad covers only the rows of its ink.
  const GlyphMetrics& m = m_Metrics;
  const double band = m.bandLastFraction - m.bandFirstFraction;
  double x = 0;
  for (const char ch : line) {
    const int c = ch;
    if (c == ' ') {
      x += 0.5;
      continue;
    }
    const int k = c - GlyphMetrics::kFirst;
    const double s0 = (k % 10) * 0.1, t0 = (k / 10) * 0.1, r = m.width[c] / m.widestFraction;
    const double y0 = row + (m.top[c] - m.bandFirstFraction) / band;
    const double y1 = row + (m.bottom[c] - m.bandFirstFraction) / band;
    glTexCoord2d(s0, t0 + m.top[c]);
    glVertex2d(x, y0);
    glTexCoord2d(s0, t0 + m.bottom[c]);
    glVertex2d(x, y1);
    glTexCoord2d(s0 + m.width[c], t0 + m.bottom[c]);
    glVertex2d(x + r, y1);
    glTexCoord2d(s0 + m.width[c], t0 + m.top[c]);
    glVertex2d(x + r, y0);
    x += r;
  }
}

void CFont::upload() {
  const GLenum format = m_Texture->alpha() ? GL_RGBA : GL_RGB;
  glGenTextures(1, &m_TextureName);
  glBindTexture(GL_TEXTURE_2D, m_TextureName);
  gluBuild2DMipmaps(GL_TEXTURE_2D, GLint(format), m_Texture->width(), m_Texture->height(), format,
                    GL_UNSIGNED_BYTE, m_Texture->data());
}

double CFont::textWidth(const char* text) const {
  double units = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == ' ') {
      units += 0.5;
    } else if (*p > kFirstCode && *p <= kLastCode) {
      units += m_Metrics.width[int(*p)] / m_Metrics.widestFraction;
    }
  }
  return units * kLineHeight;
}

void CFont::drawText(double x, double y, const char* text) const {
  glPushAttrib(GL_ENABLE_BIT);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, m_TextureName);
  if (m_Texture->alpha()) {
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
  } else {
    glDisable(GL_ALPHA_TEST);
  }
  glPushMatrix();
  glTranslated(x, y, 0);
  glScaled(kLineHeight, kLineHeight, 1);

  // One row per non-empty line, all in one batch.
  glBegin(GL_QUADS);
  double row = 0;
  for (const char* p = text; *p != '\0';) {
    const char* lineEnd = p;
    while (*lineEnd != '\0' && *lineEnd != '\n') ++lineEnd;
    if (lineEnd != p) {
      s_Line.clear();
      for (const char* q = p; q != lineEnd; ++q) {
        if (*q >= kFirstCode && *q <= kLastCode) s_Line += *q;
      }
      emitLine(s_Line, row);
      row += 1;
    }
    p = *lineEnd == '\n' ? lineEnd + 1 : lineEnd;
  }
  glEnd();
  glPopMatrix();
  glPopAttrib();
}
