/*
 * Collects the mouse moves of a brush stroke and hands them out as evenly spaced samples.
 * beginStrokePath resets the shared state, addStrokePoint queues moves, and takeStrokeSamples
 * empties the queue and keeps its last point as the start of the next batch, so that batches join
 * up.
 */
#include "app/StrokePath.h"

#include <algorithm>
#include <cmath>

#include "app/AppState.h"
#include "app/ViewManipulator.h"

namespace {

WindowPoint s_LastPainted = {0, 0};
std::vector<WindowPoint> s_Moves;
// Outlives the queue: taking samples clears the moves but not this flag, so a stroke that has
// moved does not turn into a click dab.
bool s_Moved = false;

}  // namespace

void beginStrokePath(int32_t x, int32_t y) {
  s_LastPainted = WindowPoint{x, y};
  s_Moves.clear();
  s_Moved = false;
}

void addStrokePoint(int32_t x, int32_t y) {
  s_Moves.push_back(WindowPoint{x, y});
  s_Moved = true;
}

bool strokePathMoved() { return s_Moved; }

bool strokeIsClickDab() { return !s_Moved && !g_ShowTree; }

std::vector<WindowPoint> takeStrokeSamples(double spacing) {
  std::vector<WindowPoint> samples = subsamplePath(s_LastPainted, s_Moves, spacing);
  if (!s_Moves.empty()) s_LastPainted = s_Moves.back();
  s_Moves.clear();
  return samples;
}

std::vector<WindowPoint> subsamplePath(WindowPoint from, const std::vector<WindowPoint>& path,
                                       double spacing) {
  // The floor of one pixel also keeps the division below from a zero or negative spacing.
  spacing = std::max(1.0, spacing);
  std::vector<WindowPoint> samples;
  for (const WindowPoint& to : path) {
    const double dx = to.x - from.x, dy = to.y - from.y;
    // From (0, 0) to (10, 0) with spacing 4 there are ceil(2.5) = 3 steps, giving x = 3, 7 and 10.
    // The start is not emitted, and a repeated point still gives one sample.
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
  // Written as a negation so that NaN, like a centre at or behind the eye, gives 0.
  if (!(-z > 0.0)) return 0.0;
  const double halfFov = 22.5 * 3.14159265358979323846 / 180.0;
  // Radius 1 at distance 10 in a window 600 high gives about 72 pixels.
  return radius / (-z * std::tan(halfFov)) * 0.5 * height;
}
