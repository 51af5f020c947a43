/*
 * Checks vector arithmetic and box geometry against values worked out by hand. Most comparisons
 * are exact, so the inputs are chosen to give results without rounding, or both sides round alike.
 * The table tests run every row through one loop body and print the row's coordinates on failure.
 * Where an error is expected, stderr is captured around the call, because the failing code also
 * prints its message there.
 */
#include <gtest/gtest.h>

#include <string>

#include "octree/CBox.h"
#include "octree/CVertex.h"
#include "vantor/Errors/LibraryErrors.h"

namespace {

// Compares exactly, though -0.0 equals 0.0. A mismatch is reported at these lines, not at the
// caller's, and the test goes on.
void expectVertex(const CVertex& v, double x, double y, double z) {
  EXPECT_EQ(v.x(), x);
  EXPECT_EQ(v.y(), y);
  EXPECT_EQ(v.z(), z);
}

TEST(CVertex, Operators) {
  const CVertex a(1, 2, 3), b(4, -5, 0.5);
  expectVertex(a + b, 5, -3, 3.5);
  expectVertex(b - a, 3, -7, -2.5);
  expectVertex(a * 2, 2, 4, 6);
  EXPECT_EQ(a.dot(b), 4 - 10 + 1.5);
  // Operand order matters: x cross y is +z, while y cross x would be -z.
  expectVertex(CVertex(1, 0, 0).cross(CVertex(0, 1, 0)), 0, 0, 1);
  // Division multiplies by the reciprocal: 0.1 / 3 and 0.1 * (1 / 3.0) agree bit for bit.
  EXPECT_EQ((CVertex(0.1, 0, 0) / 3.0).x(), 0.1 * (1.0 / 3.0));
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(a[2], 3);
}

TEST(CVertex, UnitTable) {
  // This length must still normalize, while 1e-10, just below it, must throw.
  const double threshold = 1.0000000133514320e-10;
  // In a throwing row length is not compared, and after repeats v because a failed unit() must
  // leave the vector unchanged.
  struct Case {
    CVertex v;
    bool throws;
    double length;
    CVertex after;
  };
  const Case cases[] = {
      {CVertex(3, 0, 4), false, 5, CVertex(0.6, 0, 0.8)},
      {CVertex(0, -2, 0), false, 2, CVertex(0, -1, 0)},
      {CVertex(threshold, 0, 0), false, threshold, CVertex(1, 0, 0)},
      {CVertex(1e-10, 0, 0), true, 0, CVertex(1e-10, 0, 0)},
      {CVertex(0, 0, 0), true, 0, CVertex(0, 0, 0)},
  };
  for (const Case& c : cases) {
    // unit() normalizes in place, so it works on a copy of the table's vector.
    CVertex v = c.v;
    testing::internal::CaptureStderr();
    bool threw = false;
    double length = 0;
    try {
      length = v.unit();
    } catch (const CBrindleException& e) {
      threw = true;
      EXPECT_STREQ(e.message(), "CVertex: cannot normalize zero length vector in CVertex::unit");
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(threw, c.throws) << c.v.x();
    // The console line is the exception's message with an [ERROR] prefix and a newline; a
    // successful call must print nothing.
    EXPECT_EQ(err, c.throws
                       ? "[ERROR] CVertex: cannot normalize zero length vector in CVertex::unit\n"
                       : "");
    if (!c.throws) {
      EXPECT_EQ(length, c.length);
    }
    // Allows a few units in the last place, since scaling 3 by 1 / 5 need not round to the literal
    // 0.6.
    EXPECT_DOUBLE_EQ(v.x(), c.after.x());
    EXPECT_DOUBLE_EQ(v.y(), c.after.y());
    EXPECT_DOUBLE_EQ(v.z(), c.after.z());
  }
}

const CBox kUnit;

// Axis-aligned cube whose (x, y, z) is the lowest corner, not the centre.
CBox cube(double x, double y, double z, double side = 1.0) {
  return CBox(CVertex(x, y, z), CVertex(side, 0, 0), CVertex(0, side, 0), CVertex(0, 0, side));
}

TEST(CBox, IdentityAndFrames) {
  expectVertex(kUnit.origin, 0, 0, 0);
  expectVertex(kUnit.center, 0.5, 0.5, 0.5);
  const CBox b(CVertex(1, 2, 3), CVertex(0, 2, 0), CVertex(-4, 0, 0), CVertex(0, 0, 0.5));
  expectVertex(b.axis[1], -1, 0, 0);
  EXPECT_EQ(b.halfSize[0], 1);
  EXPECT_EQ(b.halfSize[1], 2);
  EXPECT_EQ(b.halfSize[2], 0.25);
  // The inverse is the edge over its squared length, -4 / 16 = -0.25. An offset's dot product with
  // it is the local coordinate: the point (-1, 2.5, 3.5) lies -2 from the origin along x, and -2 *
  // -0.25 = 0.5.
  expectVertex(b.inverse[1], -0.25, 0, 0);
  expectVertex(b.center, -1, 3, 3.25);
  expectVertex(b.corner(1, 1, 1), -3, 4, 3.5);
  expectVertex(b.toWorld(CVertex(0.25, 0.5, 1)), -1, 2.5, 3.5);
  expectVertex(b.toLocal(CVertex(-1, 2.5, 3.5)), 0.25, 0.5, 1);
}

TEST(CBox, ZeroEdgeFails) {
  // The second edge has no direction to normalize. The capture only keeps the error line out of
  // the test output.
  testing::internal::CaptureStderr();
  EXPECT_THROW(CBox(CVertex(), CVertex(1, 0, 0), CVertex(0, 0, 0), CVertex(0, 0, 1)),
               CBrindleException);
  testing::internal::GetCapturedStderr();
}

TEST(CBox, ContainsTable) {
  const CBox cell = cube(0.25, 0.25, 0.25, 0.25);
  struct Case {
    const CBox* box;
    CVertex p;
    bool inside;
  };
  // For the small cell, 0.2e-10 / 0.25 is 0.8e-10 in local units and passes; 0.25e-9 / 0.25 is
  // 1e-9 and fails.
  const Case cases[] = {
      {&kUnit, CVertex(0.5, 0.5, 0.5), true},
      {&kUnit, CVertex(1, 0.5, 0.5), true},             // on a face
      {&kUnit, CVertex(0, 0, 0), true},                 // on a corner
      {&kUnit, CVertex(-1e-10, 0.5, 0.5), true},        // tolerance below
      {&kUnit, CVertex(0.5, 1.0000000001, 0.5), true},  // tolerance above
      {&kUnit, CVertex(-1e-9, 0.5, 0.5), false},
      {&kUnit, CVertex(0.5, 0.5, 1 + 1e-9), false},
      // Tolerances are in local units: 0.25e-10 outside a cell of side 0.25 is 1e-10.
      {&cell, CVertex(0.25 - 0.2e-10, 0.3, 0.3), true},
      {&cell, CVertex(0.3, 0.5 + 0.25e-9, 0.3), false},
      {&cell, CVertex(0.3, 0.3, 0.5), true},
      {&cell, CVertex(0.3, 0.3, 0.6), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.box->contains(c.p), c.inside) << c.p.x() << " " << c.p.y() << " " << c.p.z();
  }
}

TEST(CBox, OverlapsTable) {
  // Separated only along the cross product of the unit box's x axis and this box's
  // third axis: the six face axes alone would call it an overlap.
  const CBox tilted(CVertex(-1.25, -0.75, 2.0), CVertex(1, 1, 0), CVertex(1, -1, 1),
                    CVertex(1, -1, -2));
  const CBox tiltedNear(CVertex(0.5, 0.5, 0.5), CVertex(1, 1, 0), CVertex(1, -1, 1),
                        CVertex(1, -1, -2));
  struct Case {
    CBox b;
    bool overlap;
  };
  // Touching counts as overlap, but unlike contains there is no tolerance: a gap of 1e-12 already
  // separates.
  const Case cases[] = {
      {cube(1, 0, 0), true},           // shared face
      {cube(1, 1, 0), true},           // shared edge
      {cube(-1, -1, -1), true},        // shared corner
      {cube(1 + 1e-12, 0, 0), false},  // gap of 1e-12
      {cube(1, 1 + 1e-12, 1), false},
      {cube(0.5, 0.5, 0.5), true},
      {cube(0.25, 0.25, 0.25, 0.5), true},  // inside
      {cube(3, 0, 0), false},
      {tilted, false},
      {tiltedNear, true},
  };
  for (const Case& c : cases) {
    // Both orders are checked because the answer must not depend on which box comes first.
    EXPECT_EQ(CBox::overlaps(kUnit, c.b), c.overlap) << c.b.origin.x() << " " << c.b.origin.y();
    EXPECT_EQ(CBox::overlaps(c.b, kUnit), c.overlap) << c.b.origin.x() << " " << c.b.origin.y();
  }
}

TEST(CBox, ChildBoxes) {
  // Each argument picks the lower (0) or upper (1) half along one edge.
  const CBox c = kUnit.childBox(1, 1, 1);
  expectVertex(c.origin, 0.5, 0.5, 0.5);
  expectVertex(c.edge[0], 0.5, 0, 0);
  expectVertex(c.center, 0.75, 0.75, 0.75);
  // Eight children of a depth-2 cell, three levels down: all values exact.
  const CBox parent = kUnit.childBox(0, 1, 0).childBox(1, 0, 1);
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      for (int k = 0; k < 2; ++k) {
        const CBox ch = parent.childBox(i, j, k);
        // The parent starts at (0.25, 0.5, 0.25) with side 0.25, so i = 1 starts at x = 0.375 and
        // ends at 0.5. Sums of powers of two like these are exact in double.
        expectVertex(ch.origin, 0.25 + 0.125 * i, 0.5 + 0.125 * j, 0.25 + 0.125 * k);
        expectVertex(ch.corner(1, 1, 1), 0.375 + 0.125 * i, 0.625 + 0.125 * j, 0.375 + 0.125 * k);
        EXPECT_EQ(ch.halfSize[0], 0.0625);
        EXPECT_TRUE(CBox::overlaps(ch, parent));
      }
    }
  }
}

}  // namespace
