#pragma once
// The pick pass: the surface point under the mouse from a depth-only draw.
#include <cstdint>
#include <functional>
#include <vector>

#include "app/input/StrokeRequest.h"

// The picks remember the depth of the last hit.
class SurfacePicker {
 public:
  // Draws with `drawDepth` (the mesh, under the view matrix, with colour writes off)
  // into a cleared depth buffer of the g_ScreenWidth x g_ScreenHeight window, reads
  // the depth under window pixel (x, y) (origin top-left) from the back buffer and
  // unprojects it. A depth below 1 is a hit and is remembered; on a miss, and for a
  // pixel outside the window, the remembered depth of the last hit (the far plane
  // before the first) is unprojected instead. Needs a current GL context.
  PickResult pick(int32_t x, int32_t y, const std::function<void()>& drawDepth);

  // The pick of every point of `points` after one depth draw with `drawDepth` (as
  // pick) and one read of the depths around them: a hit where the depth is below
  // 1; a miss, or a point outside the window, unprojects the remembered depth and is not
  // remembered itself. Needs a current GL context.
  std::vector<PickResult> pickPoints(const std::vector<WindowPoint>& points,
                                     const std::function<void()>& drawDepth);

  // Keeps the viewport and the matrices loaded now: those a drawing of the mesh used.
  void keepDrawnView();
  // The point under window pixel (x, y) in the depth buffer as the last drawing left it
  // (also after the swap, before the next clear, when the drawing is complete and the
  // read waits for nothing), unprojected with the matrices keepDrawnView kept: no
  // draw, nothing remembered; a miss (point unset) where the depth is 1, outside the
  // window, or before keepDrawnView. Needs a current GL context.
  PickResult pickDrawn(int32_t x, int32_t y) const;

  // The remembered depth, 1.0 until the first hit.
  float lastHitDepth() const { return m_LastHitDepth; }

 private:
  float m_LastHitDepth = 1.0f;
  bool m_DrawnKept = false;
  int32_t m_DrawnViewport[4] = {0, 0, 0, 0};
  double m_DrawnModelview[16] = {}, m_DrawnProjection[16] = {};
};
