#pragma once
// Analytic test surfaces for the sampling tests: axis-aligned rectangles ("sheets")
// with a normal of the test's choosing, so that a sheet can face away from its plane.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "octree/IntersectionCube.h"

namespace tilestest {

struct Sheet {
  int axis;  // the plane axis = c
  double c;
  double lo[3], hi[3];  // extent on the other two axes (the plane axis is ignored)
  CVertex normal;       // unit
};

// Every crossing of a ray along a sheet's axis with the sheet.
class Sheets : public IntersectionCube::Intersectable {
 public:
  explicit Sheets(std::vector<Sheet> sheets) : m_Sheets(std::move(sheets)) {}
  void intersect(SampleRay& ray) override {
    const int a = ray.dir.x() != 0 ? 0 : (ray.dir.y() != 0 ? 1 : 2);
    for (const Sheet& s : m_Sheets) {
      if (s.axis != a) continue;
      bool in = true;
      for (int i = 0; i < 3; ++i)
        if (i != a && (ray.origin[i] < s.lo[i] || ray.origin[i] > s.hi[i])) in = false;
      const double t = s.c - ray.origin[a];
      if (in && t > 0) ray.hits.push_back(RayHit{t, s.normal});
    }
  }

 private:
  std::vector<Sheet> m_Sheets;
};

// A whole-cube sheet of plane axis = c.
inline Sheet plane(int axis, double c, const CVertex& normal) {
  return Sheet{axis, c, {0, 0, 0}, {1, 1, 1}, normal};
}

// The sampled surface: the sheets outlive the cube.
struct SampledSheets {
  std::unique_ptr<Sheets> sheets;
  std::unique_ptr<IntersectionCube> cube;
};
inline SampledSheets sampleSheets(std::vector<Sheet> sheets, uint32_t maxres) {
  SampledSheets s;
  s.sheets = std::make_unique<Sheets>(std::move(sheets));
  s.cube = std::make_unique<IntersectionCube>(s.sheets.get(), maxres);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  s.cube->computeIntersections();
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  return s;
}

}  // namespace tilestest
