#include "textures/CFont.h"

#include <GL/glu.h>

#include <string>

#include "textures/TextureFiles.h"

namespace {

constexpr int kFirstList = ' ';
constexpr int kListCount = '~' - ' ' + 1;
constexpr double kLineHeight = 0.03;

// The line being drawn, grown to the longest text so far.
std::string s_Line;

}  // namespace

CFont::CFont(const char* sheet) {
  const std::unique_ptr<CTexture> glyphs = loadTexture(sheet);
  scanGlyphs(*glyphs, m_Metrics);
  m_Texture = repackGlyphs(*glyphs, m_Metrics);
  buildLists();
  m_Texture->computeAlpha(0, 0, 0, 0);
  upload();
}

void CFont::buildLists() {
  m_ListBase = glGenLists(kListCount);
  const GlyphMetrics& m = m_Metrics;
  for (int c = kFirstList; c < kFirstList + kListCount; ++c) {
    glNewList(m_ListBase + c - kFirstList, GL_COMPILE);
    if (c == ' ') {
      glTranslated(0.5, 0, 0);
    } else {
      // One unit high, as wide as the glyph against the widest one.
      const int k = c - GlyphMetrics::kFirst;
      const double s0 = (k % 10) * 0.1, t0 = (k / 10) * 0.1, r = m.width[c] / m.widestFraction;
      glBegin(GL_QUADS);
      glTexCoord2d(s0, t0 + m.bandFirstFraction);
      glVertex2d(0, 0);
      glTexCoord2d(s0, t0 + m.bandLastFraction);
      glVertex2d(0, 1);
      glTexCoord2d(s0 + m.width[c], t0 + m.bandLastFraction);
      glVertex2d(r, 1);
      glTexCoord2d(s0 + m.width[c], t0 + m.bandFirstFraction);
      glVertex2d(r, 0);
      glEnd();
      glTranslated(r, 0, 0);
    }
    glEndList();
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
    } else if (*p > kFirstList && *p < kFirstList + kListCount) {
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
  glListBase(m_ListBase - kFirstList);
  glPushMatrix();
  glTranslated(x, y, 0);

  // One row per non-empty line.
  for (const char* p = text; *p != '\0';) {
    const char* lineEnd = p;
    while (*lineEnd != '\0' && *lineEnd != '\n') ++lineEnd;
    if (lineEnd != p) {
      s_Line.clear();
      for (const char* q = p; q != lineEnd; ++q) {
        if (*q >= kFirstList && *q < kFirstList + kListCount) s_Line += *q;
      }
      glPushMatrix();
      glScaled(kLineHeight, kLineHeight, 1);
      glCallLists(GLsizei(s_Line.size()), GL_UNSIGNED_BYTE, s_Line.data());
      glPopMatrix();
      glTranslated(0, kLineHeight, 0);
    }
    p = *lineEnd == '\n' ? lineEnd + 1 : lineEnd;
  }
  glListBase(0);
  glPopMatrix();
  glPopAttrib();
}
