#include "tiles/PaintMap.h"

#include <GL/gl.h>

#include <cstdio>

#include "octree/CPaintTree.h"
#include "platform/cg/CgGL.h"
#include "vantor/Errors/Errors.h"

namespace {

using Vantor::Math::Tuple4b;

// Reads `count` little-endian int16 values; those past the end of the file stay 0.
// Returns how many were read.
int readInt16(std::FILE* f, int16_t* values, int count) {
  int read = 0;
  for (int i = 0; i < count; ++i) {
    unsigned char b[2] = {0, 0};
    values[i] = 0;
    if (std::fread(b, 1, 2, f) != 2) continue;
    values[i] = int16_t(uint16_t(b[0] | (b[1] << 8)));
    ++read;
  }
  return read;
}

int32_t readInt32(std::FILE* f) {
  unsigned char b[4] = {0, 0, 0, 0};
  if (std::fread(b, 1, 4, f) != 4) return 0;
  return int32_t(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) |
                 (uint32_t(b[3]) << 24));
}

}  // namespace

Cells readCells(const char* fileName) {
  Cells cells;
  std::FILE* f = std::fopen(fileName, "rb");
  if (f == nullptr) return cells;
  cells.resolution = readInt32(f);
  const int32_t n = readInt32(f);
  for (int32_t i = 0; i < n; ++i) {
    int16_t r[6];
    const int read = readInt16(f, r, 6);
    if (read == 0) {
      // The remaining records all read as zeros: the last of them leaves (0, 0, 0) black.
      cells.colors[CellKey(0, 0, 0)] = Vantor::Math::Tuple<uint8_t, 3>(0, 0, 0);
      break;
    }
    cells.colors[CellKey(r[0], r[1], r[2])] =
        Vantor::Math::Tuple<uint8_t, 3>(uint8_t(r[3]), uint8_t(r[4]), uint8_t(r[5]));
  }
  std::fclose(f);
  return cells;
}

// ---- CPaintTree: the painting passes and the initial paint ----

void CPaintTree::setBrush(const double center[3], double radius) {
  for (int a = 0; a < 3; ++a) m_Brush[a] = center[a];
  m_BrushRadiusValue = radius;
}

void CPaintTree::swapPaint() {
  const GLuint written = m_PaintRT[m_CurrentRT]->texture();
  glBindTexture(GL_TEXTURE_2D, written);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  cgGLSetTextureParameter(mainParameter("PaintMap"), written);
  m_CurrentRT = 1 - m_CurrentRT;
}

void CPaintTree::paintStroke(uint8_t r, uint8_t g, uint8_t b) {
  if (m_PaintRT[0].isNull() || m_PaintRT[1].isNull()) return;
  const float inv = 1.0f / 255.0f;
  m_BrushCenter.set(float(m_Brush[0]), float(m_Brush[1]), float(m_Brush[2]));
  m_BrushRadius.set(float(m_BrushRadiusValue));
  m_BrushColor.set(float(r) * inv, float(g) * inv, float(b) * inv);
  m_Previous.setTexture(m_PaintRT[1 - m_CurrentRT]->texture());
  runPass(m_TechMain);
  swapPaint();
}

void CPaintTree::runPass(Vantor::CgHelpers::CgTechnique& technique) {
  Vantor::GPUTex::RenderTarget2D& target = *m_PaintRT[m_CurrentRT];
  target.bind();
  glDisable(GL_DEPTH_TEST);
  technique.activate();
  m_PaintEffect.apply(target.width(), target.height());
  glEnable(GL_DEPTH_TEST);
  target.unbind();
}

void CPaintTree::copyIntoPaint(GLuint texture) {
  m_Previous.setTexture(texture);
  runPass(m_TechInit);
  swapPaint();
}

void CPaintTree::initDefaultPaint() {
  // Normal n as ((n + 1) / 2) 255, validity as alpha.
  Vantor::Memory::Array2D<Tuple4b> image;
  image.allocate(m_TileMap.xsize(), m_TileMap.ysize());
  for (int y = 0; y < m_TileMap.ysize(); ++y) {
    for (int x = 0; x < m_TileMap.xsize(); ++x) {
      const Vantor::Math::Tuple3f& n = m_Normals(x, y);
      auto channel = [](float c) { return uint8_t(int((c + 1) * 0.5 * 255)); };
      image(x, y) = Tuple4b(channel(n[0]), channel(n[1]), channel(n[2]),
                            uint8_t(int(float(m_TileMap(x, y)[3]) * 255)));
    }
  }
  Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DRGBA> texture;
  VANTOR_CALLER(texture = Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DRGBA>(
                    new Vantor::GPUTex::Tex2DRGBA(image)));
  copyIntoPaint(texture->texture());
}

void CPaintTree::initPaintMap() {
  std::fprintf(stderr, "[CPaintTree::initPaintMap] loading paint from '%s'", m_CellsFile.c_str());
  const Cells cells = readCells(m_CellsFile.c_str());

  // The colour of the cell of each texel's position; texels without a cell stay 0.
  Vantor::Memory::Array2D<Tuple4b> image;
  image.allocate(m_TileMap.xsize(), m_TileMap.ysize());
  image.fill(Tuple4b(0, 0, 0, 0));
  const float R = float(cells.resolution);
  for (int y = 0; y < m_TileMap.ysize(); ++y) {
    for (int x = 0; x < m_TileMap.xsize(); ++x) {
      const TileTexel& t = m_TileMap(x, y);
      const CellKey key(int16_t(int(R * float(t[0]))), int16_t(int(R * float(t[1]))),
                        int16_t(int(R * float(t[2]))));
      const auto it = cells.colors.find(key);
      if (it == cells.colors.end()) continue;
      image(x, y) =
          Tuple4b(it->second[0], it->second[1], it->second[2], uint8_t(int(float(t[3]) * 255)));
    }
  }

  // Straight into the target that PaintMap already shows.
  Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DRGBA> texture;
  VANTOR_CALLER(texture = Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DRGBA>(
                    new Vantor::GPUTex::Tex2DRGBA(image)));
  m_Previous.setTexture(texture->texture());
  runPass(m_TechInit);
  m_CurrentRT = 1 - m_CurrentRT;
}
