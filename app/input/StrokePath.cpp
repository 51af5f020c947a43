/*
 * Gathers the mouse moves of a drag between frames, turns them into closely spaced window points,
 * and converts a radius on the model into pixels. begin has to come first, since it sets where the
 * first segment starts; each takeSamples empties the moves and carries their last point over as
 * the next start, so successive calls join without a gap.
 */
#include "app/input/StrokePath.h"

#include <algorithm>
#include <cmath>

#include "app/input/ViewManipulator.h"

void StrokePath::begin(int32_t x, int32_t y) {
  m_LastPainted = WindowPoint{x, y};
  m_Moves.clear();
  m_Moved = false;
}

void StrokePath::add(int32_t x, int32_t y) {
  m_Moves.push_back(WindowPoint{x, y});
  m_Moved = true;
}

std::vector<WindowPoint> StrokePath::takeSamples(double spacing) {
  std::vector<WindowPoint> samples = subsamplePath(m_LastPainted, m_Moves, spacing);
  if (!m_Moves.empty()) m_LastPainted = m_Moves.back();
  m_Moves.clear();
  return samples;
}

std::vector<WindowPoint> subsamplePath(WindowPoint from, const std::vector<WindowPoint>& path,
                                       double spacing) {
  spacing = std::max(1.0, spacing);
  std::vector<WindowPoint> samples;
  for (const WindowPoint& to : path) {
    const double dx = to.x - from.x, dy = to.y - from.y;
    // A 10 pixel segment at spacing 4 takes ceil(2.5) = 3 steps. Its start is left out, being the
    // end of the segment before, and a segment of no length still gives one sample.
    const int steps = std::max(1, int(std::ceil(std::sqrt(dx * dx + dy * dy) / spacing)));
    for (int s = 1; s <= steps; ++s) {
      const double t = double(s) / steps;
      samples.push_back(WindowPoint{int32_t(std::lround(from.x + t * dx)),
                                    int32_t(std::lround(from.y + t * dy))});
    }
    from = to;
  }
  return samples;
}

double screenRadius(const double centre[3], double radius, int32_t height) {
  // The eye distance along the view axis; the view matrix is stored row by row.
  const Vantor::Math::Tuple16f m = ViewManipulator::viewMatrix();
  const double z = m[8] * centre[0] + m[9] * centre[1] + m[10] * centre[2] + m[11];
  // A centre level with the eye or behind it has no size on screen; written as a negation, the
  // test also catches NaN.
  if (!(-z > 0.0)) return 0.0;
  const double halfFov = 22.5 * 3.14159265358979323846 / 180.0;
  // Radius 0.1 at distance 2 in a window 800 pixels high: 0.1 / (2 * 0.414) * 400 is about 48
  // pixels.
  return radius / (-z * std::tan(halfFov)) * 0.5 * height;
}
