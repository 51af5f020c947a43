// The selection report on a small octree made by the test: the plane z = 0.3 through
// the unit cube, sampled at 64 rays per side and subdivided down to depth 4.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/SelectionCommands.h"
#include "gputree/CHrdwTree.h"
#include "gputree/CgPrograms.h"
#include "octree/CPaintNode.h"
#include "octree/PolygonalMesh.h"
#include "tests/support/CgPrograms.h"
#include "vantor/CppHelpers/Format.h"

namespace {

constexpr int kDepth = 4;

class SelectionReport : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::ensureCgPrograms();

    // Two triangles spanning the cube at z = 0.3, facing +Z.
    const CVertex up(0, 0, 1);
    const CVertex c[4] = {{-0.1, -0.1, 0.3}, {1.1, -0.1, 0.3}, {1.1, 1.1, 0.3}, {-0.1, 1.1, 0.3}};
    std::vector<CPolygon> polygons(2);
    for (int v : {0, 1, 2}) polygons[0].addVertex(c[v], up);
    for (int v : {0, 2, 3}) polygons[1].addVertex(c[v], up);
    m_Mesh = std::make_unique<PolygonalMesh>(polygons);
    m_Cube = std::make_unique<IntersectionCube>(m_Mesh.get(), 1u << (kDepth + 2));
    m_Cube->computeIntersections();
    m_Tree = std::make_unique<CHrdwTree>(kDepth);
    m_Root = std::make_unique<CPaintNode>(m_Tree->root(), 0, 0, 0, 0, m_Cube.get(), kDepth);
    m_Root->subdivide(0, 0, 0, 0.5f);
  }

  void TearDown() override {
    m_Root.reset();
    m_Tree.reset();
  }

  std::unique_ptr<PolygonalMesh> m_Mesh;
  std::unique_ptr<IntersectionCube> m_Cube;
  std::unique_ptr<CHrdwTree> m_Tree;
  std::unique_ptr<CPaintNode> m_Root;
};

TEST_F(SelectionReport, ReportsCoverageFacesAndTheLeafCell) {
  const CVertex p(0.4, 0.7, 0.3);
  const LeafRef leaf = m_Root->findLeaf(p);
  ASSERT_NE(leaf.node, nullptr);
  const Selection selection{leaf.node, leaf.ijk[0], leaf.ijk[1], leaf.ijk[2]};

  // The cell of p at the leaf's depth, from the point itself.
  const int d = leaf.node->depth() + 1;
  const int u = int(std::floor(0.4 * (1 << d))), v = int(std::floor(0.7 * (1 << d))),
            w = int(std::floor(0.3 * (1 << d)));
  const std::string expected = Vantor::CppHelpers::format(
      "[Current selection] coverage = 1\n[Current selection] 1-face\n"
      "leaf depth %d, ijk = %d,%d,%d, uvw = %d,%d,%d\n",
      d, u & 1, v & 1, w & 1, u, v, w);

  // Without the tile records the report ends after the leaf line.
  testing::internal::CaptureStderr();
  reportSelection(selection, *m_Cube, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);

  testing::internal::CaptureStderr();
  reportSelection(Selection{nullptr, 0, 0, 0}, *m_Cube, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
