#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "octree/FaceDirections.h"
#include "octree/IntersectionCube.h"
#include "octree/KdTree.h"
#include "octree/PolygonalMesh.h"
#include "tests/octree/TestMeshes.h"
#include "vantor/Errors/Errors.h"
#include "vantor/Errors/LibraryErrors.h"

namespace {

CPolygon triangle(const CVertex& a, const CVertex& b, const CVertex& c, const CVertex& n) {
  CPolygon p;
  p.addVertex(a, n);
  p.addVertex(b, n);
  p.addVertex(c, n);
  return p;
}

// The square x = 0.3, y and z in [0, 1], split along its diagonal y = z.
std::vector<CPolygon> square() {
  const CVertex n(1, 0, 0);
  return {triangle(CVertex(0.3, 0, 0), CVertex(0.3, 1, 0), CVertex(0.3, 1, 1), n),
          triangle(CVertex(0.3, 0, 0), CVertex(0.3, 1, 1), CVertex(0.3, 0, 1), n)};
}

// Runs computeIntersections with its console output captured.
struct Sampled {
  std::string out, err;
};
Sampled sample(IntersectionCube& cube) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  cube.computeIntersections();
  Sampled s;
  s.err = testing::internal::GetCapturedStderr();
  s.out = testing::internal::GetCapturedStdout();
  return s;
}

TEST(IntersectionCube, SamplingSquare) {
  PolygonalMesh mesh(square());
  const uint32_t res = 8;
  IntersectionCube cube(&mesh, res);
  const Sampled s = sample(cube);
  EXPECT_EQ(s.err.rfind("[IntersectionCube] sampling at 8^3\n[IntersectionCube] intersecting [", 0),
            0u)
      << s.err;
  EXPECT_EQ(s.out.rfind("[IntersectionCube::computeIntersections]: ", 0), 0u) << s.out;

  for (int a = 0; a < 3; ++a) {
    for (int32_t j = 0; j <= 8; ++j) {
      for (int32_t k = 0; k <= 8; ++k) {
        const IntersectionCube::RayHits hits = cube.hits(a, k, j);
        // Origins and directions of the grid table.
        const double kc = k / 8.0, jc = j / 8.0;
        const CVertex expected[3] = {CVertex(0, kc, jc), CVertex(kc, 0, jc), CVertex(kc, jc, 0)};
        const CVertex origin = cube.rayOrigin(a, k, j);
        EXPECT_EQ(origin.x(), expected[a].x());
        EXPECT_EQ(origin.y(), expected[a].y());
        EXPECT_EQ(origin.z(), expected[a].z());
        EXPECT_EQ(IntersectionCube::rayDir(a)[a], 1.0);
        EXPECT_EQ(IntersectionCube::rayDir(a).length(), 1.0);
        // The rays along the square's border meet its edges.
        const bool crosses = a == 0;
        ASSERT_EQ(hits.size(), crosses ? 1u : 0u) << a << " " << k << " " << j;
        if (crosses) {
          // Rays on the diagonal cross both triangles; one hit remains.
          EXPECT_EQ(hits[0].t, static_cast<double>(0.3f));
          EXPECT_EQ(hits[0].normal.x(), 1.0);
          EXPECT_EQ(hits[0].normal.y(), 0.0);
        }
      }
    }
  }
  // The diagonal ray (4, 4) does cross two triangles before the duplicate removal.
  const float o[3] = {0, 0.5f, 0.5f}, d[3] = {1, 0, 0};
  EXPECT_EQ(KdTree::shared().allCrossings(o, d), 2);
}

// The samples of the whole cube per face direction (+X, -X, +Y, -Y, +Z, -Z).
std::vector<int> samplesPerFace(const IntersectionCube& cube) {
  std::vector<RayHit> out;
  cube.collectSamples(CBox(), out);
  std::vector<int> count(6, 0);
  for (const RayHit& h : out) ++count[faceIndex(dominantDirection(h.normal))];
  return count;
}

TEST(IntersectionCube, FacesOnOrJustOutsideTheCubeAreSampledAlike) {
  struct Case {
    const char* name;
    double lo, hi;
    int perFace;  // samples on each of the six faces at maxres 16
  };
  const Case cases[] = {
      {"spanning the cube", 0.0, 1.0, 17 * 17},
      {"1e-7 outside", -1e-7, 1.0 + 1e-7, 17 * 17},
      {"bottom at a normalisation's rounding", -5.96e-8, 1.0, 17 * 17},
      {"inset", 0.25, 0.75, 9 * 9},
      {"beyond the margin", -1e-3, 1.0 + 1e-3, 0},
  };
  for (const Case& c : cases) {
    PolygonalMesh mesh(testmeshes::box(c.lo, c.hi));
    IntersectionCube cube(&mesh, 16);
    sample(cube);
    EXPECT_EQ(samplesPerFace(cube), std::vector<int>(6, c.perFace)) << c.name;
  }
}

TEST(IntersectionCube, CopiesOfOneTriangleCostOneHitPerRay) {
  const CPolygon one = triangle(CVertex(0.1, 0.1, 0.5), CVertex(0.9, 0.1, 0.5),
                                CVertex(0.1, 0.9, 0.5), CVertex(0, 0, 1));
  PolygonalMesh single({one});
  IntersectionCube reference(&single, 64);
  sample(reference);
  PolygonalMesh copies(std::vector<CPolygon>(2000, one));
  IntersectionCube cube(&copies, 64);
  sample(cube);
  // The kd-tree does not split what it cannot separate.
  EXPECT_LT(KdTree::shared().nodeCount(), 100);
  size_t hits = 0;
  for (int a = 0; a < 3; ++a) {
    for (int32_t j = 0; j <= 64; ++j) {
      for (int32_t k = 0; k <= 64; ++k) {
        const IntersectionCube::RayHits got = cube.hits(a, k, j);
        const IntersectionCube::RayHits want = reference.hits(a, k, j);
        ASSERT_EQ(got.size(), want.size()) << a << " " << k << " " << j;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].t, want[i].t);
        hits += got.size();
      }
    }
  }
  EXPECT_GT(hits, 1000u);
  // The hits at their final size: the copies leave no room behind.
  EXPECT_EQ(cube.hitBytes(), hits * sizeof(RayHit));
}

TEST(IntersectionCube, ResolutionsOutsideTheGridAreRefused) {
  PolygonalMesh mesh(square());
  for (uint32_t res : {0u, IntersectionCube::kMaxResolution + 1, 2147483647u}) {
    try {
      IntersectionCube cube(&mesh, res);
      ADD_FAILURE() << res << " was taken";
    } catch (const Vantor::Errors::Fatal& e) {
      EXPECT_NE(std::string(e.message()).find("out of range (1 to 16384, the largest ray grid"),
                std::string::npos)
          << e.message();
    }
  }
  IntersectionCube largest(&mesh, IntersectionCube::kMaxResolution);
  EXPECT_EQ(largest.resolution(), 16384u);
}

TEST(IntersectionCube, NextHitOnACrossing) {
  PolygonalMesh mesh(square());
  IntersectionCube cube(&mesh, 8);
  sample(cube);
  CVertex point, normal;
  struct Case {
    CVertex p, d;
    bool found;
  };
  // p.x = 0.3 is a little below the crossing at 0.3f in double but equal in single
  // precision: the crossing is neither ahead nor behind.
  const Case cases[] = {
      {CVertex(0.3, 0.5, 0.5), CVertex(1, 0, 0), false},
      {CVertex(0.3, 0.5, 0.5), CVertex(-1, 0, 0), false},
      {CVertex(0.1, 0.5, 0.5), CVertex(1, 0, 0), true},
      {CVertex(0.9, 0.55, 0.7), CVertex(-1, 0, 0), true},
      {CVertex(0.9, 0.5, 0.5), CVertex(1, 0, 0), false},
      {CVertex(0.5, 0.1, 0.5), CVertex(0, 1, 0), false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(cube.nextHit(c.p, c.d, point, normal), c.found) << c.p.x() << " " << c.d.x();
    if (c.found) {
      EXPECT_EQ(point.x(), static_cast<double>(0.3f));
      // The point lies on the grid ray through p's cell corner.
      EXPECT_EQ(point.y(), static_cast<int>(8 * c.p.y()) / 8.0);
      EXPECT_EQ(point.z(), static_cast<int>(8 * c.p.z()) / 8.0);
      EXPECT_EQ(normal.x(), 1.0);
    }
  }
}

// A surface that hands each ray the hits a function gives it.
class FakeSurface : public IntersectionCube::Intersectable {
 public:
  explicit FakeSurface(std::function<std::vector<RayHit>(const SampleRay&)> f)
      : m_F(std::move(f)) {}
  void intersect(SampleRay& ray) override {
    for (const RayHit& h : m_F(ray)) ray.hits.push_back(h);
  }

 private:
  std::function<std::vector<RayHit>(const SampleRay&)> m_F;
};

RayHit hit(double t, const CVertex& n = CVertex(0, 0, 1)) {
  RayHit h;
  h.t = t;
  h.normal = n;
  return h;
}

TEST(IntersectionCube, SortsAndRemovesNearDuplicates) {
  // Unsorted; within 1e-6 of the last kept hit counts, not of the previous one.
  FakeSurface surface([](const SampleRay&) {
    return std::vector<RayHit>{hit(0.7),          hit(0.1 + 1.2e-6), hit(0.1),
                               hit(0.1 + 0.6e-6), hit(0.7 + 0.9e-6), hit(0.4)};
  });
  IntersectionCube cube(&surface, 2);
  sample(cube);
  const IntersectionCube::RayHits hits = cube.hits(1, 1, 2);
  ASSERT_EQ(hits.size(), 4u);
  EXPECT_EQ(hits[0].t, 0.1);
  EXPECT_EQ(hits[1].t, 0.1 + 1.2e-6);
  EXPECT_EQ(hits[2].t, 0.4);
  EXPECT_EQ(hits[3].t, 0.7);
}

// Every ray gets hits at the given distances, with a normal naming the ray: (axis, k, j).
IntersectionCube* labelledCube(FakeSurface*& surface, uint32_t res, std::vector<double> ts) {
  surface = new FakeSurface([res, ts](const SampleRay& ray) {
    const int a = ray.dir.x() != 0 ? 0 : (ray.dir.y() != 0 ? 1 : 2);
    const double k = ray.origin[IntersectionCube::kAxis(a)] * res;
    const double j = ray.origin[IntersectionCube::jAxis(a)] * res;
    std::vector<RayHit> hits;
    for (double t : ts) hits.push_back(hit(t, CVertex(a, k, j)));
    return hits;
  });
  auto* cube = new IntersectionCube(surface, res);
  sample(*cube);
  return cube;
}

CBox cubeBox(double lo, double side) {
  return CBox(CVertex(lo, lo, lo), CVertex(side, 0, 0), CVertex(0, side, 0), CVertex(0, 0, side));
}

TEST(IntersectionCube, CollectSamplesRayRanges) {
  FakeSurface* surface;
  std::unique_ptr<IntersectionCube> cube(labelledCube(surface, 8, {0.125, 0.375, 0.5}));
  std::unique_ptr<FakeSurface> owner(surface);

  struct Case {
    CBox box;
    int lo, hi;              // ray range along k and j
    std::vector<double> ts;  // distances inside the box, per ray
  };
  const Case cases[] = {
      {cubeBox(0.25, 0.25), 2, 4, {0.375, 0.5}},
      {cubeBox(0.5, 0.25), 4, 6, {0.5}},  // the hit on the shared face is in both cells
      {cubeBox(0.75, 0.5), 6, 8, {}},     // the range is cut at maxres
      {cubeBox(0.0, 0.125), 0, 1, {0.125}},
  };
  for (const Case& c : cases) {
    std::vector<RayHit> out = {hit(9)};
    int maxPerRay[3] = {-1, -1, -1};
    cube->collectSamples(c.box, out, maxPerRay);
    std::vector<std::tuple<int, int, int, double>> expected, got;
    for (int a = 0; a < 3; ++a) {
      for (int j = c.lo; j <= c.hi; ++j) {
        for (int k = c.lo; k <= c.hi; ++k) {
          for (double t : c.ts) expected.emplace_back(a, k, j, t);
        }
      }
      EXPECT_EQ(maxPerRay[a], static_cast<int>(c.ts.size()));
    }
    for (const RayHit& h : out) {
      got.emplace_back(static_cast<int>(h.normal.x()), static_cast<int>(h.normal.y()),
                       static_cast<int>(h.normal.z()), h.t);
    }
    EXPECT_EQ(got, expected) << c.box.origin.x();
  }
  // Nine rays per axis for [0.25, 0.5]^3 at maxres 8.
  std::vector<RayHit> out;
  cube->collectSamples(cubeBox(0.25, 0.25), out);
  EXPECT_EQ(out.size(), 3u * 9u * 2u);
}

// collectSamples against the exact test on every hit of every ray, in its order, for
// boxes whose faces lie on or a rounding away from hits (inside and outside the
// tolerance), with the edges along x, y, z and in another order (no binary search).
TEST(IntersectionCube, CollectSamplesIsTheExactTestOnEveryHit) {
  FakeSurface* surface;
  std::unique_ptr<IntersectionCube> cube(
      labelledCube(surface, 8, {0.0, 0.25 - 2e-10, 0.375, 0.5 + 2e-11, 0.75 - 1e-11, 1.0}));
  std::unique_ptr<FakeSurface> owner(surface);
  const double s = 0.25;
  const CBox boxes[] = {
      cubeBox(0.25, 0.25),
      cubeBox(0.0, 0.5),
      cubeBox(0.5, 0.5),
      cubeBox(0.75, 0.25),
      CBox(CVertex(0.25, 0.25, 0.25), CVertex(0, s, 0), CVertex(s, 0, 0), CVertex(0, 0, s)),
  };
  for (const CBox& box : boxes) {
    std::vector<RayHit> out;
    cube->collectSamples(box, out);
    std::vector<std::tuple<double, double, double, double>> expected, got;
    for (int a = 0; a < 3; ++a) {
      for (int32_t j = 0; j <= 8; ++j) {
        for (int32_t k = 0; k <= 8; ++k) {
          const CVertex o = cube->rayOrigin(a, k, j);
          for (const RayHit& h : cube->hits(a, k, j)) {
            if (box.contains(o + IntersectionCube::rayDir(a) * h.t))
              expected.emplace_back(h.normal.x(), h.normal.y(), h.normal.z(), h.t);
          }
        }
      }
    }
    for (const RayHit& h : out) got.emplace_back(h.normal.x(), h.normal.y(), h.normal.z(), h.t);
    EXPECT_EQ(got, expected) << box.origin.x() << " " << box.edge[0].x();
    EXPECT_FALSE(got.empty());
  }
}

TEST(IntersectionCube, FoldoverPerAxis) {
  // Three crossings inside [0.25, 0.5]^3 on the rays along y only.
  FakeSurface surface([](const SampleRay& ray) {
    if (ray.dir.y() == 0) return std::vector<RayHit>{hit(0.3)};
    return std::vector<RayHit>{hit(0.3), hit(0.4), hit(0.45)};
  });
  IntersectionCube cube(&surface, 8);
  sample(cube);
  const CBox box = cubeBox(0.25, 0.25);
  EXPECT_TRUE(cube.hasFoldover(box, 4));
  EXPECT_TRUE(cube.hasFoldover(box, 8 | 1));
  EXPECT_FALSE(cube.hasFoldover(box, 1 | 2 | 16 | 32));
  EXPECT_FALSE(cube.hasFoldover(cubeBox(0.5, 0.25), 4));  // only the hits beyond 0.5 lie outside
}

// The mesh keeps no copy of the list: the kd-tree holds what the crossings need.
TEST(PolygonalMesh, NeedsNotTheListAndCrossesWithUnitNormals) {
  std::vector<CPolygon> list = square();
  PolygonalMesh mesh(list);
  list.clear();
  EXPECT_EQ(KdTree::shared().triangleCount(), 2);
  SampleRay ray;
  ray.origin.set(0.9, 0.25, 0.6);
  ray.dir.set(-1, 0, 0);
  mesh.intersect(ray);
  ASSERT_EQ(ray.hits.size(), 1u);
  EXPECT_NEAR(ray.hits[0].t, 0.6, 1e-7);
  EXPECT_EQ(ray.hits[0].normal.x(), 1.0);
}

TEST(PolygonalMesh, ZeroNormalFailsInUnit) {
  const CVertex zero;
  PolygonalMesh mesh({triangle(CVertex(0.3, 0, 0), CVertex(0.3, 1, 0), CVertex(0.3, 0, 1), zero)});
  SampleRay ray;
  ray.origin.set(0, 0.25, 0.25);
  ray.dir.set(1, 0, 0);
  testing::internal::CaptureStderr();
  EXPECT_THROW(mesh.intersect(ray), CBrindleException);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[ERROR] CVertex: cannot normalize zero length vector in CVertex::unit\n");
}

TEST(PolygonalMeshDeathTest, OnlyTriangles) {
  CPolygon quad = triangle(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(1, 1, 0), CVertex(0, 0, 1));
  quad.addVertex(CVertex(0, 1, 0), CVertex(0, 0, 1));
  EXPECT_EXIT(PolygonalMesh({quad}), testing::ExitedWithCode(255),
              "\\*\\*ASSERT FAILED\\*\\* \\(\\*P\\)\\.num\\(\\)==3, file PolygonalMesh, line 25");
}

TEST(IntersectionCube, AnyThreadCountGivesTheHitsOfOne) {
  PolygonalMesh mesh(testmeshes::torus(0.5, 0.5, 0.5, 0.3, 0.12, 48, 24));
  IntersectionCube one(&mesh, 64);
  testing::internal::CaptureStderr();
  one.computeIntersections(1);
  for (unsigned threads : {2u, 3u, 8u}) {
    IntersectionCube many(&mesh, 64);
    many.computeIntersections(threads);
    for (int axis = 0; axis < 3; ++axis) {
      for (int j = 0; j < 64; ++j) {
        for (int k = 0; k < 64; ++k) {
          const auto a = one.hits(axis, k, j), b = many.hits(axis, k, j);
          ASSERT_EQ(a.size(), b.size()) << threads;
          for (size_t h = 0; h < a.size(); ++h) ASSERT_EQ(a.first[h].t, b.first[h].t) << threads;
        }
      }
    }
  }
  testing::internal::GetCapturedStderr();
}

}  // namespace
