#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "octree/KdTree.h"

namespace {

struct Tri {
  float p[3][3];
};

const float kUp[3] = {0, 0, 1};

void build(KdTree& tree, const std::vector<Tri>& tris) {
  tree.reset();
  for (const Tri& t : tris) tree.addTriangle(t.p[0], t.p[1], t.p[2], kUp, kUp, kUp);
  tree.build();
}

// (t, triangle index) of every crossing, sorted.
using Crossings = std::vector<std::pair<float, int>>;

Crossings treeCrossings(KdTree& tree, const float o[3], const float d[3]) {
  Crossings out;
  const int n = tree.allCrossings(o, d);
  for (int i = 0; i < n; ++i) {
    const KdCrossing& c = tree.crossings()[i];
    const int index = static_cast<int>(c.triangle - &tree.triangle(0));
    out.emplace_back(c.hit.t, index);
    // The point lies on the ray at the recorded distance.
    for (int a = 0; a < 3; ++a) EXPECT_EQ(c.point[a], o[a] + c.hit.t * d[a]);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Every triangle of the store tested on its own, without the tree.
Crossings bruteCrossings(const KdTree& tree, const float o[3], const float d[3]) {
  Crossings out;
  for (int32_t i = 0; i < tree.triangleCount(); ++i) {
    KdHit hit;
    if (KdTree::crossTriangle(tree.testTriangle(i), o, d, hit)) out.emplace_back(hit.t, i);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(KdTree, MaxDepthTable) {
  const std::pair<int32_t, int> cases[] = {
      {0, 16},      {1, 16},      {2, 16},
      {1000, 16},   {100000, 24}, {4096, 18},  // a = 13: 2 + trunc(16.9)
      {600000, 27},  // a = 20: 2 + 25, where a float product would round up to 26
  };
  for (const auto& c : cases) EXPECT_EQ(KdTree::maxDepthFor(c.first), c.second) << c.first;
}

TEST(KdTree, OneTriangleIsOneLeaf) {
  KdTree tree;
  build(tree, {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}});
  ASSERT_EQ(tree.nodeCount(), 1);
  EXPECT_EQ(tree.node(0).axis, KdNode::kLeaf);
  EXPECT_EQ(tree.node(0).count, 1u);
  // The test record holds the first corner and the two edges from it.
  const KdTestTriangle& test = tree.testTriangle(0);
  EXPECT_EQ(test.e1[0], 1.0f);
  EXPECT_EQ(test.e2[1], 1.0f);
  const float o[3] = {0.25f, 0.25f, -1}, d[3] = {0, 0, 1};
  ASSERT_EQ(tree.allCrossings(o, d), 1);
  EXPECT_EQ(tree.crossings()[0].hit.t, 1.0f);
}

// Whether a ray is flat to a triangle follows the triangle's size: a tiny triangle
// facing the ray is crossed (a fixed threshold of 1e-7 on the determinant lost every
// triangle whose edges multiply to less than that), while a ray in the plane of a
// triangle of any size is not.
TEST(KdTree, FlatnessFollowsTheTrianglesSize) {
  for (const float size : {1.0f, 1e-2f, 3e-4f, 1e-5f}) {
    KdTree tree;
    build(tree, {{{{0.5f, 0.5f, 0.5f}, {0.5f + size, 0.5f, 0.5f}, {0.5f, 0.5f + size, 0.5f}}},
                 {{{0.1f, 0.2f, 0.1f}, {0.1f + size, 0.2f, 0.1f}, {0.1f, 0.2f, 0.1f + size}}}});
    const float facing[3] = {0.5f + size / 4, 0.5f + size / 4, 0}, up[3] = {0, 0, 1};
    EXPECT_EQ(tree.allCrossings(facing, up), 1) << size;
    // Along the second triangle's plane (y = 0.2), through its inside.
    const float inPlane[3] = {0, 0.2f, 0.1f + size / 4}, along[3] = {1, 0, 0};
    EXPECT_EQ(tree.allCrossings(inPlane, along), 0) << size;
    // The single test alike, on both records (stored in the tree's own order).
    int facingCrossed = 0, inPlaneCrossed = 0;
    for (int r = 0; r < 2; ++r) {
      KdHit hit;
      facingCrossed += KdTree::crossTriangle(tree.testTriangle(r), facing, up, hit);
      inPlaneCrossed += KdTree::crossTriangle(tree.testTriangle(r), inPlane, along, hit);
    }
    EXPECT_EQ(facingCrossed, 1) << size;
    EXPECT_EQ(inPlaneCrossed, 0) << size;
  }
}

// Random triangles of sizes up to 0.3 in the unit cube, a few hundred.
std::vector<Tri> randomTriangles(std::mt19937& rng, int n) {
  std::uniform_real_distribution<float> u(0, 1), s(-0.15f, 0.15f);
  std::vector<Tri> tris(n);
  for (Tri& t : tris) {
    const float c[3] = {u(rng), u(rng), u(rng)};
    for (auto& p : t.p) {
      for (int a = 0; a < 3; ++a) p[a] = c[a] + s(rng);
    }
  }
  return tris;
}

// (triangle index, t, u, v) of every crossing, in the order found.
std::vector<std::array<float, 4>> crossingsInOrder(KdTree& tree, const float o[3],
                                                   const float d[3]) {
  std::vector<std::array<float, 4>> out;
  const int n = tree.allCrossings(o, d);
  for (int i = 0; i < n; ++i) {
    const KdCrossing& c = tree.crossings()[i];
    out.push_back({float(c.triangle - &tree.triangle(0)), c.hit.t, c.hit.baryU, c.hit.baryV});
  }
  return out;
}

TEST(KdTree, RayAlongAnAxisFindsWhatTheGeneralTraversalFinds) {
  // A component of 1e-30 beside the axis sends the ray through the general traversal
  // and changes none of its sums: the same crossings must come in the same order.
  std::mt19937 rng(5);
  KdTree tree;
  build(tree, randomTriangles(rng, 600));
  int crossings = 0;
  for (int a = 0; a < 3; ++a) {
    for (float sign : {1.0f, -1.0f}) {
      for (int j = 1; j < 24; ++j) {
        for (int k = 1; k < 24; ++k) {
          float o[3], d[3] = {0, 0, 0}, nudged[3] = {0, 0, 0};
          o[a] = sign > 0 ? -0.25f : 1.25f;
          o[(a + 1) % 3] = 0.013f + k / 24.0f;
          o[(a + 2) % 3] = 0.017f + j / 24.0f;
          d[a] = nudged[a] = sign;
          nudged[(a + 1) % 3] = 1e-30f;
          const auto along = crossingsInOrder(tree, o, d);
          ASSERT_EQ(along, crossingsInOrder(tree, o, nudged))
              << a << " " << sign << " " << k << " " << j;
          crossings += int(along.size());
        }
      }
    }
  }
  EXPECT_GT(crossings, 1000);
}

TEST(KdTree, SameCrossingsAsBruteForce) {
  std::mt19937 rng(7);
  KdTree tree;
  build(tree, randomTriangles(rng, 400));
  ASSERT_NE(tree.node(0).axis, KdNode::kLeaf);
  int rays = 0, crossings = 0;
  auto check = [&](const float o[3], const float d[3]) {
    const Crossings expected = bruteCrossings(tree, o, d);
    const Crossings got = treeCrossings(tree, o, d);
    ASSERT_EQ(got, expected) << "ray " << o[0] << " " << o[1] << " " << o[2] << " dir " << d[0]
                             << " " << d[1] << " " << d[2];
    ++rays;
    crossings += static_cast<int>(got.size());
  };
  // Random rays from inside and outside the scene box.
  std::uniform_real_distribution<float> u(-0.5f, 1.5f), g(-1, 1);
  for (int i = 0; i < 2000; ++i) {
    const float o[3] = {u(rng), u(rng), u(rng)};
    const float d[3] = {g(rng), g(rng), g(rng)};
    check(o, d);
  }
  // The axis rays of a sampling grid, both ways.
  const int res = 32;
  for (int a = 0; a < 3; ++a) {
    for (int j = 0; j <= res; ++j) {
      for (int k = 0; k <= res; ++k) {
        const int ka = a == 0 ? 1 : 0, ja = a == 2 ? 1 : 2;
        float o[3] = {0, 0, 0}, d[3] = {0, 0, 0};
        o[ka] = static_cast<float>(k) / res;
        o[ja] = static_cast<float>(j) / res;
        d[a] = 1;
        check(o, d);
        o[a] = 1.5f;
        d[a] = -1;
        check(o, d);
      }
    }
  }
  EXPECT_GT(crossings, rays);  // the comparison saw plenty of crossings
}

// A vertical triangle in the plane x = 0.5 covering y, z in [0, 1] below y + z = 1.
const Tri kWallLow = {{{0.5f, 0, 0}, {0.5f, 1, 0}, {0.5f, 0, 1}}};
const Tri kWallHigh = {{{0.5f, 1, 0}, {0.5f, 1, 1}, {0.5f, 0, 1}}};

TEST(KdTree, RayOnSceneBoundaryMeetsTheEdge) {
  KdTree tree;
  build(tree, {kWallLow});
  const float d[3] = {1, 0, 0};
  const float onMinY[3] = {0, 0, 0.25f}, inside[3] = {0, 0.25f, 0.25f};
  const float belowMinY[3] = {0, -1e-6f, 0.25f};
  EXPECT_EQ(bruteCrossings(tree, onMinY, d).size(), 1u);
  EXPECT_EQ(tree.allCrossings(onMinY, d), 1);
  EXPECT_EQ(tree.allCrossings(inside, d), 1);
  EXPECT_EQ(tree.allCrossings(belowMinY, d), 0);
}

TEST(KdTree, OnlyCrossingsBeyondTheOrigin) {
  KdTree tree;
  build(tree, {kWallLow});
  const float d[3] = {1, 0, 0};
  const float atOrigin[3] = {0.5f, 0.25f, 0.25f}, justBefore[3] = {0.5f - 1e-6f, 0.25f, 0.25f};
  const float behind[3] = {0.75f, 0.25f, 0.25f};
  EXPECT_EQ(tree.allCrossings(atOrigin, d), 0);
  EXPECT_EQ(tree.allCrossings(behind, d), 0);
  ASSERT_EQ(tree.allCrossings(justBefore, d), 1);
  EXPECT_NEAR(tree.crossings()[0].hit.t, 1e-6f, 1e-7f);
}

// The faces of [lo, hi]^3, two triangles each.
std::vector<Tri> boxFaces(float lo, float hi) {
  std::vector<Tri> tris;
  for (int a = 0; a < 3; ++a) {
    const int b = (a + 1) % 3, c = (a + 2) % 3;
    for (float side : {lo, hi}) {
      float q[4][3];
      const float uv[4][2] = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}};
      for (int v = 0; v < 4; ++v) {
        q[v][a] = side;
        q[v][b] = uv[v][0];
        q[v][c] = uv[v][1];
      }
      Tri t0, t1;
      for (int k = 0; k < 3; ++k) {
        t0.p[0][k] = q[0][k], t0.p[1][k] = q[1][k], t0.p[2][k] = q[2][k];
        t1.p[0][k] = q[0][k], t1.p[1][k] = q[2][k], t1.p[2][k] = q[3][k];
      }
      tris.push_back(t0);
      tris.push_back(t1);
    }
  }
  return tris;
}

TEST(KdTree, TrianglesOnTheSceneBoxMaximumAreKept) {
  // Scene extents whose halving rounds in single precision, and a dyadic one.
  const std::pair<float, float> boxes[] = {
      {-5.96e-8f, 1}, {-1e-7f, 1 + 1e-7f}, {0.1f, 0.9f}, {0, 1}};
  for (const auto& box : boxes) {
    KdTree tree;
    build(tree, boxFaces(box.first, box.second));
    ASSERT_NE(tree.node(0).axis, KdNode::kLeaf);
    const int res = 16;
    for (int a = 0; a < 3; ++a) {
      for (int j = 0; j <= res; ++j) {
        for (int k = 0; k <= res; ++k) {
          float o[3] = {-0.5f, -0.5f, -0.5f}, d[3] = {0, 0, 0};
          o[(a + 1) % 3] = box.first + (box.second - box.first) * k / res;
          o[(a + 2) % 3] = box.first + (box.second - box.first) * j / res;
          d[a] = 1;
          ASSERT_EQ(treeCrossings(tree, o, d), bruteCrossings(tree, o, d))
              << box.first << " axis " << a << " ray " << k << " " << j;
        }
      }
    }
  }
}

// The leaf references of the tree: entries of all leaf lists together.
size_t references(const KdTree& tree) {
  size_t n = 0;
  for (int32_t i = 0; i < tree.nodeCount(); ++i)
    if (tree.node(i).axis == KdNode::kLeaf) n += tree.node(i).count;
  return n;
}

TEST(KdTree, TrianglesAcrossTheSceneAreNotCopiedIntoEveryNode) {
  // A small cluster of triangles and slivers from it to the corners of the cube: the
  // slivers' boxes meet every half down to the depth limit.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(0.45f, 0.55f);
  std::vector<Tri> tris;
  for (int i = 0; i < 400; ++i) {
    Tri t;
    for (auto& p : t.p)
      for (float& x : p) x = u(rng);
    if (i % 4 == 0) {
      const int corner = i / 4 % 8;
      for (int a = 0; a < 3; ++a) t.p[0][a] = float((corner >> a) & 1);
    }
    tris.push_back(t);
  }
  KdTree tree;
  build(tree, tris);
  // Without the separation test: 2^16 leaves and a million references.
  EXPECT_LT(references(tree), 40 * tris.size());
  EXPECT_LT(tree.nodeCount(), 20 * static_cast<int32_t>(tris.size()));
  // Still every crossing.
  std::uniform_real_distribution<float> g(-1, 1), w(0, 1);
  for (int i = 0; i < 500; ++i) {
    const float o[3] = {w(rng), w(rng), -0.5f}, d[3] = {g(rng) * 0.2f, g(rng) * 0.2f, 1};
    ASSERT_EQ(treeCrossings(tree, o, d), bruteCrossings(tree, o, d)) << i;
  }
}

TEST(KdTree, SharedEdgeGivesTwoEqualPoints) {
  KdTree tree;
  build(tree, {kWallLow, kWallHigh});
  const float o[3] = {0, 0.25f, 0.75f}, d[3] = {1, 0, 0};
  ASSERT_EQ(tree.allCrossings(o, d), 2);
  const KdCrossing* c = tree.crossings();
  for (int a = 0; a < 3; ++a) EXPECT_EQ(c[0].point[a], c[1].point[a]);
  EXPECT_EQ(c[0].point[0], 0.5f);
  EXPECT_NE(c[0].triangle, c[1].triangle);
}

// Counts the leaves under node i that hold triangle `t`.
int leavesHolding(const KdTree& tree, int32_t i, const KdTriangle* t) {
  const KdNode& n = tree.node(i);
  if (n.axis == KdNode::kLeaf) {
    const uint32_t index = static_cast<uint32_t>(t - &tree.triangle(0));
    int holding = 0;
    for (uint32_t e = 0; e < n.count; ++e) holding += tree.leafTriangle(n, e) == index ? 1 : 0;
    return holding;
  }
  return leavesHolding(tree, n.left, t) + leavesHolding(tree, n.right, t);
}

TEST(KdTree, TriangleInManyLeavesIsReportedOnce) {
  std::mt19937 rng(3);
  std::vector<Tri> tris = randomTriangles(rng, 300);
  // A large tilted triangle across the whole cube.
  tris.push_back({{{0, 0, 0.1f}, {1, 0, 0.9f}, {0, 1, 0.5f}}});
  KdTree tree;
  build(tree, tris);
  const KdTriangle* big = &tree.triangle(300);
  EXPECT_GT(leavesHolding(tree, 0, big), 10);
  const float o[3] = {0.2f, 0.3f, -0.5f}, d[3] = {0.01f, 0.02f, 1};
  const int count = tree.allCrossings(o, d);
  int reports = 0;
  for (int i = 0; i < count; ++i) {
    reports += tree.crossings()[i].triangle == big;
  }
  EXPECT_EQ(reports, 1);
}

TEST(KdTree, NormalsAreInterpolatedAndUnit) {
  KdTree tree;
  tree.reset();
  const float n0[3] = {0, 0, 2}, n1[3] = {2, 0, 2}, n2[3] = {0, 0, 0};
  const Tri t = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
  tree.addTriangle(t.p[0], t.p[1], t.p[2], n0, n1, n2);
  tree.build();
  // The unit corner normals are (0,0,1), (0.7071,0,0.7071) and (0,0,0): a zero normal stays zero.
  EXPECT_EQ(tree.triangle(0).dNrm2[2], -1.0f);
  const float d[3] = {0, 0, 1};
  const float inside[3] = {0.5f, 0.25f, -1};
  ASSERT_EQ(tree.allCrossings(inside, d), 1);
  const float* n = tree.crossings()[0].normal;
  EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-6f);
  EXPECT_GT(n[0], 0.0f);
}

TEST(KdTree, CrossingBufferGrowsPastItsStartingSize) {
  // 70000 triangles threaded on a diagonal, 0.01 apart on each axis, all facing along it.
  const int n = 70000;
  const float r = 0.003f;
  const float a[3] = {0.70710678f, -0.70710678f, 0},
              b[3] = {0.40824829f, 0.40824829f, -0.81649658f};
  std::vector<Tri> tris(n);
  for (int i = 0; i < n; ++i) {
    const float c = 0.01f * i;
    for (int v = 0; v < 3; ++v) {
      const float angle = 1.5707963f + v * 2.0943951f;
      for (int k = 0; k < 3; ++k)
        tris[i].p[v][k] = c + r * (std::cos(angle) * a[k] + std::sin(angle) * b[k]);
    }
  }
  KdTree tree;
  build(tree, tris);
  const float o[3] = {-0.1f, -0.1f, -0.1f}, d[3] = {1, 1, 1};
  EXPECT_EQ(tree.allCrossings(o, d), n);
}

// Queries on several threads at once, each through its own Query, give the crossings
// of the tree's own query, in the same order (the big triangle in many leaves too).
TEST(KdTree, QueriesOnThreadsGiveTheTreesOwnCrossings) {
  std::mt19937 rng(11);
  std::vector<Tri> tris = randomTriangles(rng, 400);
  tris.push_back({{{0, 0, 0.1f}, {1, 0, 0.9f}, {0, 1, 0.5f}}});
  KdTree tree;
  build(tree, tris);
  const int kRays = 64, kThreads = 4;
  auto ray = [](int r, float o[3], float d[3]) {
    o[0] = (r % 8 + 0.5f) / 8, o[1] = (r / 8 + 0.5f) / 8, o[2] = -0.5f;
    d[0] = 0.01f * (r % 3), d[1] = 0.02f, d[2] = 1;
  };
  using Points = std::vector<std::vector<float>>;
  auto points = [](const KdCrossing* c, int n) {
    Points out;
    for (int i = 0; i < n; ++i) out.push_back({c[i].point[0], c[i].point[1], c[i].point[2]});
    return out;
  };
  std::vector<Points> expected(kRays);
  for (int r = 0; r < kRays; ++r) {
    float o[3], d[3];
    ray(r, o, d);
    expected[r] = points(tree.crossings(), tree.allCrossings(o, d));
  }
  std::vector<std::vector<Points>> found(kThreads, std::vector<Points>(kRays));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      KdTree::Query query(tree);
      // Every thread casts all rays, from a different start, twice.
      for (int i = 0; i < 2 * kRays; ++i) {
        const int r = (i + 17 * t) % kRays;
        float o[3], d[3];
        ray(r, o, d);
        found[t][r] = points(query.crossings(), query.allCrossings(o, d));
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(found[t], expected) << "thread " << t;
}

// Small random triangles, enough that the build shares subtrees out over threads.
class RandomSource : public TriangleSource {
 public:
  explicit RandomSource(int n) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(0, 1), s(-0.004f, 0.004f);
    m_Tris.resize(size_t(n));
    for (Tri& t : m_Tris) {
      const float c[3] = {u(rng), u(rng), u(rng)};
      for (auto& p : t.p)
        for (int a = 0; a < 3; ++a) p[a] = c[a] + s(rng);
    }
  }
  int32_t triangleCount() const override { return int32_t(m_Tris.size()); }
  void corners(int32_t t, float p[3][3], float n[3][3]) const override {
    for (int c = 0; c < 3; ++c)
      for (int a = 0; a < 3; ++a) {
        p[c][a] = m_Tris[size_t(t)].p[c][a];
        n[c][a] = kUp[a];
      }
  }
  std::vector<Tri> m_Tris;
};

// Every node and leaf list, as numbers.
std::vector<double> treeNumbers(const KdTree& tree) {
  std::vector<double> out;
  for (int32_t i = 0; i < tree.nodeCount(); ++i) {
    const KdNode& n = tree.node(i);
    out.insert(out.end(),
               {double(n.axis), double(n.split), double(n.left), double(n.right), double(n.count)});
    if (n.axis == KdNode::kLeaf) {
      for (uint32_t e = 0; e < n.count; ++e) out.push_back(tree.leafTriangle(n, e));
    }
  }
  return out;
}

TEST(KdTree, EveryThreadCountBuildsTheTreeOfOneThread) {
  const RandomSource source(3 * int(KdTree::kParallelTriangles));
  KdTree one;
  build(one, source.m_Tris);
  const std::vector<double> expected = treeNumbers(one);
  ASSERT_GT(one.nodeCount(), 1000);
  for (unsigned threads : {1u, 2u, 5u, 15u}) {
    KdTree tree;
    tree.addTriangles(source, threads);
    tree.build(threads);
    EXPECT_EQ(treeNumbers(tree), expected) << threads << " threads";
    for (int r = 0; r < 16; ++r) {
      const float o[3] = {(r % 4 + 0.3f) / 4, (r / 4 + 0.6f) / 4, -0.5f}, d[3] = {0, 0, 1};
      EXPECT_EQ(crossingsInOrder(tree, o, d), crossingsInOrder(one, o, d)) << threads;
    }
  }
}

}  // namespace
