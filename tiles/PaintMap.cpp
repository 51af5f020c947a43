#include "tiles/PaintMap.h"

#include <cstdio>

#include "tiles/AdaptiveFixup.h"
#include "tiles/InitialPaint.h"
#include "tiles/PaintMapFiles.h"

using Vantor::Math::Tuple4b;

namespace {

// The undo history's bounds: past either, the oldest strokes are forgotten.
constexpr int kHistoryStrokes = 256;
constexpr size_t kHistoryBytes = size_t(256) << 20;

}  // namespace

PaintMap::PaintMap(const std::string& source, CHrdwTree& gpu)
    : m_Targets(source, gpu), m_Stroke(m_Targets), m_History(kHistoryStrokes, kHistoryBytes) {}

void PaintMap::createTargets(int width, int height) {
  // Strokes and steps of older targets mean nothing to the new ones.
  m_Stroke.reset();
  m_History.clear();
  m_StepPaint = PaintTargets::Image();
  m_Targets.create(width, height);
}

void PaintMap::setLayout(CPaintNode* root, const TileManager* tiles, const TileMaps* maps) {
  endStroke();
  m_Stroke.setLayout(root, tiles, maps);
}

void PaintMap::paintStroke(const Brush& brush) {
  endStroke();
  paintDabs(brush, {DabCentre{brush.center[0], brush.center[1], brush.center[2]}}, MirrorPlane{});
  endStroke();
}

void PaintMap::replacePaint(const PaintTargets::Image& after) {
  endStroke();
  PaintTargets::Image before;
  readPaint(before);
  copyIntoPaint(after);
  m_History.record(before, after);
}

bool PaintMap::stepHistory(bool (PaintHistory::*step)(PaintTargets::Image&,
                                                      std::vector<Vantor::Math::PixelRect>*)) {
  if (!m_Targets.exist()) return false;
  endStroke();
  const Vantor::GPUTex::RenderTarget2D& shown = m_Targets.shown();
  if (m_StepPaint.raw() == nullptr) m_StepPaint.allocate(shown.width(), shown.height());
  std::vector<Vantor::Math::PixelRect> written;
  if (!(m_History.*step)(m_StepPaint, &written)) return false;
  m_Targets.writeRegions(m_StepPaint, written);
  return true;
}

bool PaintMap::undo() { return stepHistory(&PaintHistory::undo); }

bool PaintMap::redo() { return stepHistory(&PaintHistory::redo); }

void PaintMap::printHistoryReport() const {
  const double mb = 1.0 / double(1 << 20);
  std::fprintf(stderr,
               "[PaintMap] undo history: %d strokes to undo, %d to redo, %.2f MB "
               "(at most %d strokes in %.0f MB)\n",
               m_History.undoSteps(), m_History.redoSteps(), double(m_History.bytes()) * mb,
               m_History.maxStrokes(), double(m_History.maxBytes()) * mb);
}

bool PaintMap::colorAt(const double p[3], const TileMaps& maps, Tuple4b& colour) const {
  PaintTargets::Image paint;
  readPaint(paint);
  double best = -1.0;
  for (int y = 0; y < maps.tileMap.ysize(); ++y) {
    for (int x = 0; x < maps.tileMap.xsize(); ++x) {
      const TileTexel& t = maps.tileMap(x, y);
      if (!(float(t[3]) > 0.5f)) continue;
      double d = 0.0;
      for (int a = 0; a < 3; ++a) d += (double(float(t[a])) - p[a]) * (double(float(t[a])) - p[a]);
      if (best >= 0.0 && d >= best) continue;
      best = d;
      colour = paint(x, y);
    }
  }
  return best >= 0.0;
}

void PaintMap::copyIntoPaint(GLuint texture) {
  endStroke();
  m_Targets.copyIntoPaint(texture);
}

void PaintMap::copyIntoPaint(const PaintTargets::Image& image) {
  endStroke();
  m_Targets.copyIntoPaint(image);
}

void PaintMap::initDefaultPaint(const TileMaps& maps, unsigned threads) {
  copyIntoPaint(normalPaint(maps, threads));
}

void PaintMap::initPaintMap(const std::string& cellsFile, const TileMaps& maps) {
  m_Targets.writeBoth(cellsPaint(cellsFile, maps));
}

void PaintMap::save(const char* fileName, const Vantor::Image::RowProgress& progress) const {
  savePaintImage(fileName, m_Targets, progress);
}

void PaintMap::load(const char* fileName) {
  const Vantor::GPUTex::RenderTarget2D& shown = m_Targets.shown();
  replacePaint(readPaintImage(fileName, shown.width(), shown.height()));
}

void PaintMap::fixupAdaptivePaint(CPaintNode& root, TileManager& tiles, const TileMaps& maps) {
  endStroke();
  PaintTargets::Image image;
  readPaint(image);
  resampleAdaptivePaint(root, tiles, maps, image);
  replacePaint(image);
}
