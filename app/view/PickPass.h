#pragma once
// The pick pass: the surface point under the mouse from the depth of the mesh.
#include <cstdint>
#include <functional>
#include <vector>

#include "app/input/StrokeRequest.h"

// The picks remember the depth of the last hit. They read the depth that the back
// buffer holds while it is the depth of the scene under the current view (the normal
// view of the frame before, or a pick pass of this frame), and draw a depth pass only
// when it is not: a drag frame draws none while the view stays.
class SurfacePicker {
 public:
  // The point under window pixel (x, y) (origin top-left): the depth of `drawDepth`
  // (the scene, under the view matrix, with colour writes off) in the back buffer of
  // the g_ScreenWidth x g_ScreenHeight window, drawn into a cleared depth buffer unless
  // the buffer holds it under the current view already, read under the pixel and
  // unprojected. A depth below 1 is a hit and is remembered; on a miss, and for a pixel
  // outside the window, the remembered depth of the last hit (the far plane before the
  // first) is unprojected instead. `drawDepth` must draw the same scene at every call
  // until forgetDepth(). Leaves the view's projection and modelview matrices loaded.
  // Needs a current GL context.
  PickResult pick(int32_t x, int32_t y, const std::function<void()>& drawDepth);

  // The pick of every point of `points` from one depth of `drawDepth` (as pick) and one
  // read of the depths around them: a hit where the depth is below 1; a miss, or a
  // point outside the window, unprojects the remembered depth and is not remembered
  // itself. Needs a current GL context.
  std::vector<PickResult> pickPoints(const std::vector<WindowPoint>& points,
                                     const std::function<void()>& drawDepth);

  // Keeps the viewport and the matrices loaded now: those a drawing of the mesh used,
  // whose depth (the mesh's alone) the picks may read while the view stays.
  void keepDrawnView();
  // The back buffer's depth is no longer the scene's (another view drew into it).
  void forgetDepth() { m_DepthIsScene = false; }
  // The point under window pixel (x, y) in the depth buffer as the last drawing left it
  // (also after the swap, before the next clear, when the drawing is complete and the
  // read waits for nothing), unprojected with the matrices keepDrawnView kept: no
  // draw, nothing remembered; a miss (point unset) where the depth is 1, outside the
  // window, or before keepDrawnView. Needs a current GL context.
  PickResult pickDrawn(int32_t x, int32_t y) const;

  // The remembered depth, 1.0 until the first hit.
  float lastHitDepth() const { return m_LastHitDepth; }
  // Depth passes drawn by the picks so far.
  int64_t depthPasses() const { return m_DepthPasses; }

  // The viewport and matrices of a drawing, for unprojecting.
  struct Matrices {
    int32_t viewport[4] = {0, 0, 0, 0};
    double modelview[16] = {}, projection[16] = {};
    bool operator==(const Matrices& o) const;
  };

 private:
  // The matrices of the depth the picks read: the buffer's when it holds the scene under
  // the view, else those of a depth pass of `drawDepth` drawn now.
  const Matrices& sceneDepth(const std::function<void()>& drawDepth);

  float m_LastHitDepth = 1.0f;
  bool m_DrawnKept = false;     // m_Drawn holds a drawing's matrices
  bool m_DepthIsScene = false;  // the back buffer's depth is the scene's under m_Drawn
  Matrices m_Drawn;
  int64_t m_DepthPasses = 0;
};
