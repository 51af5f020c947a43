// The main fragment program's lookup on the bundled knot, built as start-up builds it
// (depth 6, maxres 256): every pixel of a drawn view must show the paint texel that
// the lookup contract gives for the surface point under it.
//
// The program multiplies the paint by a light term of its own, with no switch to turn
// it off, so the paint texels carry their tile map coordinates in four-bit steps of
// 17 and a white paint measures the light of every pixel: a channel c of light l
// reads about c l, and c / 17 is recovered exactly for any l >= 0.25. Two passes
// give x and y (12 bits each), a third the light.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "mesh/Mesh.h"
#include "mesh/MeshStreams.h"
#include "octree/KdTree.h"
#include "painttree/SurfaceOctree.h"
#include "tests/tiles/TilesFixture.h"
#include "vantor/GPUTex/RenderTarget2D.h"
#include "vantor/GPUTex/Tex2D.h"

namespace {

using Vantor::Math::Tuple4b;
using Image = Vantor::Memory::Array2D<Tuple4b>;

constexpr int kSize = 512;
constexpr int kStep = 17;  // paint value of one four-bit unit

// The knot, its GPU copy and its tree, built once for the file.
struct Knot {
  std::unique_ptr<Mesh> mesh;
  std::unique_ptr<SurfaceOctree> built;
  CPaintTree* tree = nullptr;
};

Knot* s_Knot = nullptr;

class KnotLookup : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    tilestest::ensureGpu();
    s_Knot = new Knot;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    s_Knot->mesh = std::make_unique<Mesh>(QUILTMAP_SOURCE_DIR "/models/knot.mesh");
    s_Knot->mesh->uploadBuffers(false);
    s_Knot->built =
        buildSurfaceOctree(s_Knot->mesh->polygonList(false), 256u, OctreeSettings{6, 0.5f, ""});
    s_Knot->tree = s_Knot->built->tree.get();
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
  }
  static void TearDownTestSuite() {
    delete s_Knot;
    s_Knot = nullptr;
  }
};

// Paint whose texel (x, y) holds `value`(x, y) in three four-bit units.
template <class F>
Image unitPaint(int W, F&& value) {
  Image paint;
  paint.allocate(W, W);
  for (int y = 0; y < W; ++y)
    for (int x = 0; x < W; ++x) {
      const int v = value(x, y);
      paint(x, y) = Tuple4b(uint8_t(kStep * (v & 15)), uint8_t(kStep * ((v >> 4) & 15)),
                            uint8_t(kStep * ((v >> 8) & 15)), 255);
    }
  return paint;
}

// The view: perspective, looking at the cube's centre from a corner direction so that
// all six face directions show.
void loadView() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, 1.0, 0.5, 5.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0.5 + 0.9, 0.5 + 0.7, 0.5 + 0.95, 0.5, 0.5, 0.5, 0, 1, 0);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
}

// Makes `paint` the paint map, read with nearest filtering, and draws the knot through
// the programs into `rt`; returns its pixels.
Image drawWithPaint(Knot& knot, Vantor::GPUTex::RenderTarget2D& rt, const Image& paint) {
  CPaintTree& tree = *knot.tree;
  {
    Vantor::GPUTex::Tex2DRGBA texture(paint);
    tree.copyIntoPaint(texture.texture());
  }
  for (int i = 0; i < 2; ++i) {
    glBindTexture(GL_TEXTURE_2D, tree.paintRT(i)->texture());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  rt.bind();
  glViewport(0, 0, rt.width(), rt.height());
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  loadView();
  tree.hrdwTree()->bind();
  tree.hrdwTree()->trackMatrices();
  knot.mesh->draw();
  tree.hrdwTree()->unbind();
  rt.unbind();
  Image pixels;
  rt.readBack(pixels);
  return pixels;
}

// The twelve-bit value of a pixel from its coded colour and its white; -1 when a
// channel is not close to a multiple of the light's unit (no texel read alone).
int decode(const Tuple4b& coded, const Tuple4b& white) {
  int value = 0;
  for (int c = 0; c < 3; ++c) {
    const double light = double(white[c]) / 255.0;
    const double units = double(coded[c]) / (light * kStep);
    const int q = int(std::lround(units));
    if (q < 0 || q > 15 || std::abs(double(coded[c]) - q * kStep * light) > 3.0) return -1;
    value |= q << (4 * c);
  }
  return value;
}

// Tile of each tile map texel: record index * 8 + face, -1 outside every tile.
Vantor::Memory::Array2D<int> tileOwners(CPaintTree& tree) {
  const int W = tree.tileManager().resolution();
  Vantor::Memory::Array2D<int> owner;
  owner.allocate(W, W);
  owner.fill(-1);
  int index = 0;
  for (const auto& entry : tree.tileManager().tiles()) {
    const TileInfo& t = entry.second;
    for (int f = 0; f < 6; ++f) {
      if (((t.leaf.fid >> f) & 1) == 0) continue;
      for (int j = 0; j < t.size; ++j)
        for (int k = 0; k < t.size; ++k) owner(t.x + f * t.size + k, t.y + j) = index * 8 + f;
    }
    ++index;
  }
  return owner;
}

// Whether the lookup of p gives another texel when p moves by `shift` along an axis:
// p lies that close to a cell face or to the middle between two texels.
bool nearBoundary(CPaintTree& tree, const CVertex& p, const CVertex& n, double shift) {
  int x, y;
  tilestest::cpuLookup(tree, p, n, x, y);
  for (int a = 0; a < 3; ++a)
    for (double s : {-shift, shift}) {
      double q[3] = {p.x(), p.y(), p.z()};
      q[a] += s;
      int qx = -1, qy = -1;
      if (!tilestest::cpuLookup(tree, CVertex(q[0], q[1], q[2]), n, qx, qy) || qx != x || qy != y)
        return true;
    }
  return false;
}

// Whether the ray met the triangle within `margin` (barycentric) of one of its edges.
bool nearTriangleEdge(const KdCrossing& c, float margin) {
  const KdTriangle& t = *c.triangle;
  return std::min({t.baryU, t.baryV, 1.0f - t.baryU - t.baryV}) < margin;
}

TEST_F(KnotLookup, EveryPixelShowsTheTexelOfItsSurfacePoint) {
  Knot& knot = *s_Knot;
  CPaintTree& tree = *knot.tree;
  const int W = tree.tileManager().resolution();
  ASSERT_LE(W, 4096);

  // Three draws of one view: the light, then x and y of the texel read.
  auto rt = Vantor::GPUTex::createRenderTarget2D(kSize, kSize);
  Image white;
  white.allocate(W, W);
  white.fill(Tuple4b(255, 255, 255, 255));
  const Image light = drawWithPaint(knot, *rt, white);
  std::vector<float> depth(size_t(kSize) * kSize);
  rt->bind();
  glReadPixels(0, 0, kSize, kSize, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
  rt->unbind();
  const Image xs = drawWithPaint(knot, *rt, unitPaint(W, [](int x, int) { return x; }));
  const Image ys = drawWithPaint(knot, *rt, unitPaint(W, [](int, int y) { return y; }));

  GLdouble model[16], projection[16];
  const GLint viewport[4] = {0, 0, kSize, kSize};
  loadView();
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);

  // The triangles as drawn, for the normal under each pixel.
  KdTree rays;
  const MeshStreams streams = meshStreams(*knot.mesh, false);
  for (size_t i = 0; i + 2 < streams.indices.size(); i += 3) {
    const float* p[3];
    const float* n[3];
    for (int c = 0; c < 3; ++c) {
      p[c] = &streams.positions[3 * size_t(streams.indices[i + size_t(c)])];
      n[c] = &streams.normals[3 * size_t(streams.indices[i + size_t(c)])];
    }
    rays.addTriangle(p[0], p[1], p[2], n[0], n[1], n[2]);
  }
  rays.build();

  const Vantor::Memory::Array2D<int> owner = tileOwners(tree);

  // Where the misses lie.
  int covered = 0, matched = 0, silhouette = 0, undecoded = 0, noRay = 0;
  int sameTileNear = 0, otherFace = 0, otherLeaf = 0, outside = 0;
  int nearTexelBoundary = 0, nearEdge = 0;
  for (int py = 0; py < kSize; ++py) {
    for (int px = 0; px < kSize; ++px) {
      const float z = depth[size_t(py) * kSize + size_t(px)];
      if (z >= 1.0f) continue;
      ++covered;
      bool edge = false;
      for (const auto& d : {std::make_pair(-1, 0), std::make_pair(1, 0), std::make_pair(0, -1),
                            std::make_pair(0, 1)}) {
        const int qx = px + d.first, qy = py + d.second;
        if (qx < 0 || qy < 0 || qx >= kSize || qy >= kSize ||
            depth[size_t(qy) * kSize + size_t(qx)] >= 1.0f ||
            std::abs(depth[size_t(qy) * kSize + size_t(qx)] - z) > 2e-3f)
          edge = true;
      }

      // The surface point under the pixel centre and the triangle the ray meets first.
      double p[3], near[3], far[3];
      gluUnProject(px + 0.5, py + 0.5, z, model, projection, viewport, &p[0], &p[1], &p[2]);
      gluUnProject(px + 0.5, py + 0.5, 0.0, model, projection, viewport, &near[0], &near[1],
                   &near[2]);
      gluUnProject(px + 0.5, py + 0.5, 1.0, model, projection, viewport, &far[0], &far[1], &far[2]);
      const float origin[3] = {float(near[0]), float(near[1]), float(near[2])};
      const float dir[3] = {float(far[0] - near[0]), float(far[1] - near[1]),
                            float(far[2] - near[2])};
      const int hits = rays.allCrossings(origin, dir);
      const KdCrossing* first = nullptr;
      double best = 1e30;
      for (int h = 0; h < hits; ++h) {
        const KdCrossing& c = rays.crossings()[h];
        double t = 0;
        for (int a = 0; a < 3; ++a) t += (c.point[a] - origin[a]) * dir[a];
        if (t < best) {
          best = t;
          first = &c;
        }
      }

      const int gx = decode(xs(px, py), light(px, py)), gy = decode(ys(px, py), light(px, py));
      int x = -1, y = -1;
      const CVertex point(p[0], p[1], p[2]);
      CVertex normal;
      if (first != nullptr) {
        normal = CVertex(first->normal[0], first->normal[1], first->normal[2]);
        ASSERT_TRUE(tilestest::cpuLookup(tree, point, normal, x, y)) << px << " " << py;
      }
      if (gx >= 0 && gy >= 0 && gx == x && gy == y) {
        ++matched;
        continue;
      }

      // A miss: sort it.
      if (edge) {
        ++silhouette;
      } else if (gx < 0 || gy < 0) {
        ++undecoded;
      } else if (first == nullptr) {
        ++noRay;
      } else if (gx >= W || gy >= W || owner(gx, gy) < 0) {
        ++outside;
      } else {
        const int got = owner(gx, gy), want = owner(x, y);
        if (got == want && std::abs(gx - x) <= 1 && std::abs(gy - y) <= 1) {
          ++sameTileNear;
        } else if (got / 8 == want / 8) {
          ++otherFace;
        } else {
          ++otherLeaf;
        }
        if (nearBoundary(tree, point, normal, 1e-4)) ++nearTexelBoundary;
        if (nearTriangleEdge(*first, 0.01f)) ++nearEdge;
      }
    }
  }
  std::printf(
      "[KnotLookup] tile map %d x %d, %d covered pixels, %d read the contract's texel "
      "(%.3f %%)\n"
      "[KnotLookup] misses: %d at silhouettes or depth steps, %d undecoded, %d without "
      "ray hit, %d outside every tile, %d a neighbour texel of the same tile, %d another "
      "face of the leaf, %d another leaf; of the last three kinds %d within 1e-4 of "
      "a cell face or a texel rounding boundary and %d within 1 %% of a triangle edge\n",
      W, W, covered, matched, 100.0 * matched / std::max(covered, 1), silhouette, undecoded, noRay,
      outside, sameTileNear, otherFace, otherLeaf, nearTexelBoundary, nearEdge);
  ASSERT_GT(covered, 30000);
  EXPECT_GE(double(matched), 0.99 * covered);
  // A pixel that reads no single texel means filtering or decoding went wrong.
  EXPECT_EQ(undecoded, 0);
}

}  // namespace
