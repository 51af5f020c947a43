// The ray grids' crossings found by rasterising the triangles against those of casting
// every ray through the kd-tree: the same hits (t and normal, bit for bit) on every ray,
// on meshes whose corners and edges lie exactly on lattice points and lines, on the
// bundled model and on random triangle soups; and the same at 1, 2 and 15 threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "mesh/Mesh.h"
#include "mesh/MeshTriangles.h"
#include "octree/IntersectionCube.h"
#include "octree/PolygonalMesh.h"
#include "tests/octree/TestMeshes.h"

namespace {

constexpr uint32_t kRes = 16;

// The cube of `source` sampled at `res` by `sampler` on `threads` threads.
std::unique_ptr<IntersectionCube> sampled(const TriangleSource& source, Sampler sampler,
                                          unsigned threads, uint32_t res = kRes) {
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  PolygonalMesh mesh(source, threads, sampler);
  auto cube = std::make_unique<IntersectionCube>(&mesh, res);
  cube->computeIntersections(threads);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  return cube;
}

// The rays whose hits differ, and the hits of all rays.
struct Comparison {
  int64_t differingRays = 0, hits = 0;
  std::string first;
};
Comparison compare(const IntersectionCube& a, const IntersectionCube& b) {
  Comparison c;
  const int32_t side = static_cast<int32_t>(a.resolution()) + 1;
  for (int axis = 0; axis < 3; ++axis) {
    for (int32_t j = 0; j < side; ++j) {
      for (int32_t k = 0; k < side; ++k) {
        const IntersectionCube::RayHits x = a.hits(axis, k, j), y = b.hits(axis, k, j);
        c.hits += static_cast<int64_t>(x.size());
        bool same = x.size() == y.size();
        for (size_t i = 0; same && i < x.size(); ++i) {
          same = x[i].t == y[i].t && x[i].normal.x() == y[i].normal.x() &&
                 x[i].normal.y() == y[i].normal.y() && x[i].normal.z() == y[i].normal.z();
        }
        if (!same && c.differingRays++ == 0) {
          char text[160];
          std::snprintf(text, sizeof text, "axis %d, k %d, j %d: %zu hits against %zu", axis, k, j,
                        x.size(), y.size());
          c.first = text;
        }
      }
    }
  }
  return c;
}

void addTriangle(std::vector<CPolygon>& out, const CVertex (&p)[3], const CVertex& n) {
  CPolygon t;
  for (const CVertex& c : p) t.addVertex(c, n);
  out.push_back(t);
}

// The meshes of the edge and vertex cases, at resolution kRes (lattice step 1/16).
std::vector<std::pair<std::string, std::vector<CPolygon>>> latticeCases() {
  std::vector<std::pair<std::string, std::vector<CPolygon>>> cases;
  // A cube whose corners, edges and faces lie on lattice points, lines and planes.
  cases.emplace_back("grid-aligned cube", testmeshes::box(0.25, 0.75));
  // A fan of triangles around the lattice point (0.5, 0.5) of every grid, in the plane
  // x + y + z = 1.5 (tilted to all three axes).
  {
    std::vector<CPolygon> fan;
    const CVertex centre(0.5, 0.5, 0.5),
        n(0.57735026918962584, 0.57735026918962584, 0.57735026918962584);
    const CVertex u(0.70710678118654757, -0.70710678118654757, 0.0),
        v(0.40824829046386307, 0.40824829046386307, -0.81649658092772615);
    const int spokes = 12;
    for (int s = 0; s < spokes; ++s) {
      const double a0 = 2.0 * M_PI * s / spokes, a1 = 2.0 * M_PI * (s + 1) / spokes;
      addTriangle(fan,
                  {centre, centre + (u * std::cos(a0) + v * std::sin(a0)) * 0.3,
                   centre + (u * std::cos(a1) + v * std::sin(a1)) * 0.3},
                  n);
    }
    cases.emplace_back("fan around a lattice point", fan);
  }
  // Slivers along the lattice line y = 0.5 of the z grid, and along z = 0.25, each
  // a hair's width wide, some with an edge exactly on the line.
  {
    std::vector<CPolygon> slivers;
    const CVertex n(0.0, 0.0, 1.0);
    for (int i = 0; i < 8; ++i) {
      const double w = std::ldexp(1.0, -10 - 2 * i);
      addTriangle(slivers,
                  {CVertex(0.1, 0.5, 0.3 + 0.05 * i), CVertex(0.9, 0.5, 0.3 + 0.05 * i),
                   CVertex(0.5, 0.5 + w, 0.3 + 0.05 * i)},
                  n);
      addTriangle(
          slivers,
          {CVertex(0.1, 0.5 - w, 0.25), CVertex(0.9, 0.5 + w, 0.25), CVertex(0.5, 0.5, 0.25 + w)},
          CVertex(0.0, 1.0, 0.0));
    }
    cases.emplace_back("slivers along lattice lines", slivers);
  }
  // Coincident triangles: the same triangle three times, with different normals, and
  // two triangles sharing an edge that runs through lattice points.
  {
    std::vector<CPolygon> same;
    const CVertex p[3] = {CVertex(0.125, 0.125, 0.5), CVertex(0.875, 0.25, 0.5),
                          CVertex(0.25, 0.875, 0.5)};
    addTriangle(same, p, CVertex(0.0, 0.0, 1.0));
    addTriangle(same, p, CVertex(0.0, 0.0, -1.0));
    addTriangle(same, p, CVertex(0.0, 0.6, 0.8));
    addTriangle(same,
                {CVertex(0.25, 0.25, 0.2), CVertex(0.75, 0.75, 0.2), CVertex(0.75, 0.25, 0.3)},
                CVertex(0.0, 0.0, 1.0));
    addTriangle(same,
                {CVertex(0.25, 0.25, 0.2), CVertex(0.75, 0.75, 0.2), CVertex(0.25, 0.75, 0.1)},
                CVertex(0.0, 0.0, 1.0));
    cases.emplace_back("coincident triangles", same);
  }
  // Triangles on the minimum and maximum faces of the cube and just outside them.
  {
    std::vector<CPolygon> faces;
    for (const double c : {0.0, -1.0 / 131072.0, 1.0, 1.0 + 1.0 / 131072.0}) {
      testmeshes::addPatch(faces, 2, c < 0.5 ? -1 : 1, c, 0.1, 0.9, 0.1, 0.9);
      testmeshes::addPatch(faces, 0, c < 0.5 ? -1 : 1, c, 0.2, 0.8, 0.2, 0.8);
    }
    cases.emplace_back("faces of the cube", faces);
  }
  return cases;
}

TEST(LatticeSampler, GivesTheKdTreesCrossingsOnLatticeCases) {
  for (const auto& [name, polygons] : latticeCases()) {
    const PolygonListSource source(polygons);
    const auto kd = sampled(source, Sampler::KdTree, 1);
    // 15 threads share the 17 rows of a grid unevenly.
    for (const unsigned threads : {1u, 15u}) {
      const auto lattice = sampled(source, Sampler::Lattice, threads);
      const Comparison c = compare(*kd, *lattice);
      EXPECT_GT(c.hits, 0) << name;
      EXPECT_EQ(c.differingRays, 0) << name << ", " << threads << " threads: " << c.first;
    }
  }
}

TEST(LatticeSampler, GivesTheKdTreesCrossingsOnRandomSoups) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> unit(-0.1, 1.1), small(-0.05, 0.05);
  for (int soup = 0; soup < 6; ++soup) {
    std::vector<CPolygon> polygons;
    for (int t = 0; t < 400; ++t) {
      const CVertex p(unit(rng), unit(rng), unit(rng));
      const double size = soup % 2 == 0 ? 1.0 : 10.0;
      CVertex n(small(rng), small(rng), 1.0);
      n.unit();
      addTriangle(polygons,
                  {p, p + CVertex(small(rng), small(rng), small(rng)) * size,
                   p + CVertex(small(rng), small(rng), small(rng)) * size},
                  n);
    }
    const PolygonListSource source(polygons);
    const uint32_t res = soup < 3 ? 16 : 64;
    const auto kd = sampled(source, Sampler::KdTree, 1, res);
    const auto lattice = sampled(source, Sampler::Lattice, 1, res);
    const Comparison c = compare(*kd, *lattice);
    EXPECT_GT(c.hits, 0) << "soup " << soup;
    EXPECT_EQ(c.differingRays, 0) << "soup " << soup << ": " << c.first;
  }
}

// The bundled model's 4,800 triangles are walked in two blocks, and at 256 the rows of
// a grid make nine bands.
TEST(LatticeSampler, GivesTheKdTreesCrossingsOnTheBundledModelAtEveryThreadCount) {
  const Mesh mesh(QUILTMAP_SOURCE_DIR "/models/knot.mesh");
  const MeshTriangles source(mesh, false);
  const auto kd = sampled(source, Sampler::KdTree, 1, 256);
  for (const unsigned threads : {1u, 2u, 15u}) {
    const auto lattice = sampled(source, Sampler::Lattice, threads, 256);
    const Comparison c = compare(*kd, *lattice);
    EXPECT_GT(c.hits, 100000) << threads << " threads";
    EXPECT_EQ(c.differingRays, 0) << threads << " threads: " << c.first;
  }
}

}  // namespace
