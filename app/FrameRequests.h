#pragma once
// The first steps of every frame: the pick and the painting pass that the mouse
// handlers asked for. Kept apart from the drawing so that both can be replaced.
#include <cstdint>
#include <functional>

class CPaintNode;

// A surface point under the mouse, in unit-cube coordinates, and whether the mouse
// was on the surface.
struct PickResult {
  double point[3];
  bool hit;
};
// A window pixel, origin top-left.
struct WindowPoint {
  int32_t x, y;
};
using PickFunction = std::function<PickResult(int32_t x, int32_t y)>;
using StrokeFunction = std::function<void(uint8_t r, uint8_t g, uint8_t b)>;

// When a pick is pending: runs `pick` at (g_PickX, g_PickY), makes its point the brush
// centre, stops the view manipulator's drag when it hit, clears the request and
// selects the leaf of `root` that holds the point (none when `root` is null or no leaf
// does). The pick of a press decides g_Drag: a hit makes a paint drag and puts the
// view back as it was at the press, a miss a view drag. Returns whether a pick ran
// and hit.
bool servePickRequest(const PickFunction& pick, CPaintNode* root);

// When a painting pass is pending: runs `stroke` with the brush colour and clears the
// request, whether or not this frame's pick hit.
void servePaintRequest(const StrokeFunction& stroke);
