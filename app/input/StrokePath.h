#pragma once
// The mouse path of the paint drag in progress, between the frames that paint it: a
// fast drag moves the mouse far between two frames, and the frame paints dabs along
// the whole way, not only at its end.
#include <cstdint>
#include <vector>

// A window pixel, origin top-left.
struct WindowPoint {
  int32_t x, y;
};

class StrokePath {
 public:
  // At the press of a drag: the path starts at (x, y), nothing painted yet.
  void begin(int32_t x, int32_t y);
  // At each movement of a paint drag.
  void add(int32_t x, int32_t y);
  // Whether the mouse moved since the press (a press and release without it is a click).
  bool moved() const { return m_Moved; }
  // The points the frame paints: along the segments from the last point painted (the
  // press at first) through every movement since, subsamplePath at `spacing`; the
  // movements then count as painted. Empty when the mouse did not move.
  std::vector<WindowPoint> takeSamples(double spacing);

 private:
  WindowPoint m_LastPainted = {0, 0};
  std::vector<WindowPoint> m_Moves;
  bool m_Moved = false;
};

// Points along the segments from `from` (left out) through each point of `path`, each
// segment cut into the fewest equal steps no longer than `spacing` pixels (at least
// 1), every path point included; rounded to pixels.
std::vector<WindowPoint> subsamplePath(WindowPoint from, const std::vector<WindowPoint>& path,
                                       double spacing);

// The radius in pixels of a sphere of radius `radius` around unit-cube point `centre`
// seen in the view (ViewManipulator::viewMatrix, 45 degrees over `height` pixels);
// 0 for a sphere at or behind the eye.
double screenRadius(const double centre[3], double radius, int32_t height);
