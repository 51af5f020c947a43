// The pieces of the textured export on the bundled model, with flat and with smooth
// normals: they cover every triangle, stay in their cells, and address the texel the
// fragment program's lookup (paintTexel) reads.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "mesh/Mesh.h"
#include "mesh/MeshStreams.h"
#include "painttree/SurfaceOctree.h"
#include "tests/tiles/TilesFixture.h"
#include "tiles/PaintLookup.h"
#include "tiles/SurfacePieces.h"

namespace {

// Holds one build and the draw streams made from the same mesh, so a drawn triangle and the tiles
// it is cut against describe the same surface.
struct Model {
  std::unique_ptr<Mesh> mesh;
  std::unique_ptr<SurfaceOctree> built;
  MeshStreams streams;
};

std::unique_ptr<Model> buildModel(bool smooth) {
  tilestest::ensureGpu();
  auto m = std::make_unique<Model>();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  m->mesh = std::make_unique<Mesh>(QUILTMAP_SOURCE_DIR "/models/knot.mesh");
  // The same `smooth` flag goes to the polygons here and to the streams below; if they differed,
  // the drawn normals would not be the ones the tree was built with.
  m->built = buildSurfaceOctree(m->mesh->polygonList(smooth), 256u, OctreeSettings{6, 0.5f, ""});
  // Each capture has to be ended before the next model is built, since googletest allows one
  // capture per stream at a time; the text itself is dropped.
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  m->streams = meshStreams(*m->mesh, smooth);
  return m;
}

// The corners of drawn triangle i.
void corners(const MeshStreams& s, size_t i, double p[3][3], double n[3][3]) {
  // Three indices make a triangle and three floats a vertex: triangle 2 reads indices 6 to 8, and
  // an index of 5 reads floats 15 to 17.
  for (int c = 0; c < 3; ++c) {
    const size_t v = s.indices[3 * i + size_t(c)];
    for (int a = 0; a < 3; ++a) {
      p[c][a] = s.positions[3 * v + size_t(a)];
      n[c][a] = s.normals[3 * v + size_t(a)];
    }
  }
}

// Wraps the triangle in a piece so that the expected area and the summed areas both come from
// pieceArea. Only the points are filled in.
double triangleArea(const double p[3][3]) {
  SurfacePiece t;
  t.corners.resize(3);
  for (int c = 0; c < 3; ++c)
    for (int a = 0; a < 3; ++a) t.corners[size_t(c)].point[a] = p[c][a];
  return pieceArea(t);
}

// Barycentric coordinates of q in triangle (a, b, c) of 3D points (q in its plane).
void barycentric(const double* a, const double* b, const double* c, const double* q, double w[3]) {
  double v0[3], v1[3], v2[3];
  for (int i = 0; i < 3; ++i) {
    v0[i] = b[i] - a[i];
    v1[i] = c[i] - a[i];
    v2[i] = q[i] - a[i];
  }
  auto dot = [](const double* x, const double* y) {
    return x[0] * y[0] + x[1] * y[1] + x[2] * y[2];
  };
  // Solves q - a = w[1] * v0 + w[2] * v1 through dot products with v0 and v1. For a = (0,0,0), b =
  // (2,0,0), c = (0,2,0), q = (0.5,1,0): den = 16, w[1] = 4 / 16 = 0.25, w[2] = 8 / 16 = 0.5, w[0]
  // = 0.25.
  const double d00 = dot(v0, v0), d01 = dot(v0, v1), d11 = dot(v1, v1), d20 = dot(v2, v0),
               d21 = dot(v2, v1);
  // Zero for a triangle without area; the weights then become NaN or infinite, and the caller has
  // to reject them.
  const double den = d00 * d11 - d01 * d01;
  w[1] = (d11 * d20 - d01 * d21) / den;
  w[2] = (d00 * d21 - d01 * d20) / den;
  w[0] = 1.0 - w[1] - w[2];
}

class Pieces : public testing::TestWithParam<bool> {};

TEST_P(Pieces, CoverEveryTriangleInsideTheirCells) {
  const std::unique_ptr<Model> m = buildModel(GetParam());
  CPaintTree& tree = *m->built->tree;
  size_t pieces = 0;
  const size_t triangles = m->streams.indices.size() / 3;
  for (size_t i = 0; i < triangles; ++i) {
    double p[3][3], n[3][3];
    corners(m->streams, i, p, n);
    std::vector<SurfacePiece> out;
    cutTriangle(*tree.root(), tree.tileManager(), p, n, out);
    pieces += out.size();
    // A gap makes the sum too small and an overlap makes it too large, so comparing areas tests
    // the cover without matching up edges.
    double area = 0;
    for (const SurfacePiece& piece : out) {
      area += pieceArea(piece);
      ASSERT_GE(piece.corners.size(), 3u);
      // Pieces off the tiles still count towards the area, but their corners are not held to a
      // cell.
      if (!piece.onTile) continue;
      for (const PieceCorner& c : piece.corners)
        for (int a = 0; a < 3; ++a) {
          ASSERT_GE(c.point[a], piece.cellLo[a] - 1e-9) << i;
          ASSERT_LE(c.point[a], piece.cellLo[a] + piece.cellEdge + 1e-9) << i;
        }
    }
    const double want = triangleArea(p);
    // The tolerance is relative, so small triangles are held to the same precision as large ones.
    ASSERT_NEAR(area, want, 1e-6 * want) << "triangle " << i;
  }
  // More pieces than triangles shows that at least one triangle really was cut.
  EXPECT_GT(pieces, triangles);
  std::fprintf(stderr, "%zu triangles, %zu pieces (%s normals)\n", triangles, pieces,
               GetParam() ? "smooth" : "flat");
}

TEST_P(Pieces, AddressTheTexelTheLookupReads) {
  const std::unique_ptr<Model> m = buildModel(GetParam());
  CPaintTree& tree = *m->built->tree;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const size_t triangles = m->streams.indices.size() / 3;
  int checked = 0, skipped = 0;
  for (int s = 0; s < 4000; ++s) {
    const size_t i = size_t(random() % triangles);
    double p[3][3], n[3][3];
    corners(m->streams, i, p, n);
    double w[3] = {unit(random), unit(random), 0};
    // Folds the unit square onto the triangle, which keeps the points evenly spread: (0.8, 0.6)
    // becomes (0.2, 0.4), leaving 0.4 for the third weight.
    if (w[0] + w[1] > 1) {
      w[0] = 1 - w[0];
      w[1] = 1 - w[1];
    }
    w[2] = 1 - w[0] - w[1];
    double q[3], qn[3];
    for (int a = 0; a < 3; ++a) {
      q[a] = w[0] * p[0][a] + w[1] * p[1][a] + w[2] * p[2][a];
      qn[a] = w[0] * n[0][a] + w[1] * n[1][a] + w[2] * n[2][a];
    }
    std::vector<SurfacePiece> out;
    cutTriangle(*tree.root(), tree.tileManager(), p, n, out);
    // The piece and fan triangle holding q, and the texel its corners give there.
    bool found = false;
    double texel[2] = {0, 0};
    const SurfacePiece* holder = nullptr;
    for (const SurfacePiece& piece : out) {
      const std::vector<PieceCorner>& c = piece.corners;
      // The corners are taken as a fan around corner 0: four of them give (0, 1, 2) and (0, 2, 3).
      // The first triangle that holds q wins, so a point on a shared edge is used once.
      for (size_t k = 1; !found && k + 1 < c.size(); ++k) {
        double b[3];
        barycentric(c[0].point, c[k].point, c[k + 1].point, q, b);
        // A fan triangle of no area (corners on a line) holds nothing.
        if (!(b[0] >= -1e-9 && b[1] >= -1e-9 && b[2] >= -1e-9)) continue;
        found = true;
        // Points into `out`, which must stay unchanged until the checks below are done.
        holder = &piece;
        for (int t = 0; t < 2; ++t)
          texel[t] = b[0] * c[0].texel[t] + b[1] * c[k].texel[t] + b[2] * c[k + 1].texel[t];
      }
      if (found) break;
    }
    ASSERT_TRUE(found) << "triangle " << i;
    int x = 0, y = 0;
    const bool inLeaf =
        tilestest::cpuLookup(tree, CVertex(q[0], q[1], q[2]), CVertex(qn[0], qn[1], qn[2]), x, y);
    // Both sides must also agree on points that no leaf holds; those have no texel to compare.
    ASSERT_EQ(inLeaf, holder->onTile) << "triangle " << i;
    if (!inLeaf) continue;
    // Ties: within 1e-6 of a cell face, or of a texel's rounding edge.
    bool tie = false;
    for (int a = 0; a < 3; ++a) {
      // Position across the cell as a fraction: 0 on the lower face, 1 on the upper one. At
      // either, rounding may put q in the neighbouring cell.
      const double d = (q[a] - holder->cellLo[a]) / holder->cellEdge;
      tie = tie || std::fabs(d) < 1e-6 || std::fabs(d - 1) < 1e-6;
    }
    // lround switches at halves: 12.4999999 gives 12 and 12.5 gives 13, so a tiny difference there
    // would change the texel.
    for (double t : texel) tie = tie || std::fabs(t - std::floor(t) - 0.5) < 1e-6;
    if (tie) {
      ++skipped;
      continue;
    }
    EXPECT_EQ(int(std::lround(texel[0])), x) << "triangle " << i;
    EXPECT_EQ(int(std::lround(texel[1])), y) << "triangle " << i;
    ++checked;
  }
  // At most 99 of the 4000 samples may go unchecked, so the test cannot pass by skipping its work.
  EXPECT_GT(checked, 3900);
  EXPECT_LT(skipped, 40);
}

INSTANTIATE_TEST_SUITE_P(Normals, Pieces, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Smooth" : "Flat";
                         });

}  // namespace
