// The main fragment program's lookup on the bundled knot, built as start-up builds it
// (depth 6, maxres 256), and on cubes that span the unit cube: every pixel of a drawn
// view must show the paint texel that the lookup contract gives for the surface point
// under it, and the tile of the face its normal points to.
//
// The program multiplies the paint by a light term of its own, with no switch to turn
// it off, so the paint texels carry their tile map coordinates in four-bit steps of
// 17 and a white paint measures the light of every pixel: a channel c of light l
// reads about c l, and c / 17 is recovered exactly for any l >= 0.25. Two passes
// give x and y (12 bits each), a third the light.
//
// The view's own settings of the program on top: tiles seen from afar averaged within
// the tile (never reading another tile, and averaging fine stripes to their mean),
// and the tiles of two faces blended where the chosen face changes.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gputree/SurfaceLook.h"
#include "mesh/Mesh.h"
#include "mesh/MeshStreams.h"
#include "mesh/MeshTriangles.h"
#include "octree/FaceDirections.h"
#include "octree/KdTree.h"
#include "painttree/SurfaceOctree.h"
#include "platform/cg/CgGL.h"
#include "tests/support/OffscreenFrame.h"
#include "tests/tiles/TilesFixture.h"
#include "tiles/PaintLookup.h"
#include "vantor/GPUTex/RenderTarget2D.h"
#include "vantor/GPUTex/Tex2D.h"

namespace {

using Vantor::Math::Tuple4b;
using Image = Vantor::Memory::Array2D<Tuple4b>;

constexpr int kSize = 512;
constexpr int kStep = 17;  // paint value of one four-bit unit

// A model, its GPU copy and its tree, built as start-up builds them (by default depth
// 6, maxres 256, flat normals).
struct Model {
  std::unique_ptr<Mesh> mesh;
  std::unique_ptr<SurfaceOctree> built;
  CPaintTree* tree = nullptr;
};

std::unique_ptr<Model> buildModel(const std::string& path, int depth = 6, bool smooth = false) {
  tilestest::ensureGpu();
  auto m = std::make_unique<Model>();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  m->mesh = std::make_unique<Mesh>(path);
  m->mesh->uploadBuffers(smooth);
  m->built = buildSurfaceOctree(MeshTriangles(*m->mesh, smooth), 4u << depth,
                                OctreeSettings{depth, 0.5f, ""});
  m->tree = m->built->tree.get();
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  return m;
}

Model* s_Knot = nullptr;

class KnotLookup : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_Knot = buildModel(QUILTMAP_SOURCE_DIR "/models/knot.mesh").release();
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

// White paint: drawn, it measures the light of every pixel.
Image whitePaint(int W) {
  Image paint;
  paint.allocate(W, W);
  paint.fill(Tuple4b(255, 255, 255, 255));
  return paint;
}

// The view: looking at the cube's centre from a corner direction (eye at the centre
// plus `eye`) so that three face directions show, on black, without culling.
testsupport::FrameView lookupView(const CVertex& eye) {
  testsupport::FrameView view;
  for (int a = 0; a < 3; ++a) view.eye[a] = eye[a];
  view.nearPlane = 0.5;
  view.farPlane = 5.0;
  for (float& c : view.clear) c = 0.0f;
  view.cull = false;
  return view;
}

// The program's view settings beside the lookup, and whether the paint is filtered
// linearly as the window filters it: all off, the plain lookup of the contract.
struct Look : SurfaceLook {
  bool linear = false;
  // Draws with the program of every part, whatever the look leaves off.
  bool fullProgram = false;
};

// Makes `paint` the paint map, read with nearest filtering (linear with look.linear or
// the view's settings, as the window reads it), and draws the model through the
// programs into `rt`, seen from `eye` (or from `view`) with `look`; returns its pixels.
Image drawWithPaint(Model& model, const testsupport::FrameView& view,
                    Vantor::GPUTex::RenderTarget2D& rt, const Image& paint, Look look = Look()) {
  CPaintTree& tree = *model.tree;
  {
    Vantor::GPUTex::Tex2DRGBA texture(paint);
    tree.copyIntoPaint(texture.texture());
  }
  const bool plain = !look.filterMinified && !look.blendFaces && !look.linear;
  for (int i = 0; i < 2; ++i) {
    glBindTexture(GL_TEXTURE_2D, tree.paintRT(i)->texture());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, plain ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, plain ? GL_NEAREST : GL_LINEAR);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  applySurfaceLook(*tree.hrdwTree(), look);
  testsupport::beginOffscreenFrame(rt, view);
  tree.hrdwTree()->bind();
  if (look.fullProgram) cgGLBindProgram(tree.hrdwTree()->mainProgram());
  tree.hrdwTree()->trackMatrices();
  model.mesh->draw();
  tree.hrdwTree()->unbind();
  rt.unbind();
  applySurfaceLook(*tree.hrdwTree(), SurfaceLook());
  Image pixels;
  rt.readBack(pixels);
  return pixels;
}

Image drawWithPaint(Model& model, const CVertex& eye, Vantor::GPUTex::RenderTarget2D& rt,
                    const Image& paint, Look look = Look()) {
  return drawWithPaint(model, lookupView(eye), rt, paint, look);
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

// The tile (record * 8 + face of tileOwners `owner`) each pixel of `view` reads with
// `look`, -1 where it reads no single one: the tile's code drawn in two twelve-bit
// halves, decoded with `light`, the white paint drawn with the same view and look.
Vantor::Memory::Array2D<int> tilesSeen(Model& model, const testsupport::FrameView& view,
                                       Vantor::GPUTex::RenderTarget2D& rt,
                                       const Vantor::Memory::Array2D<int>& owner,
                                       const Image& light, Look look = Look()) {
  const int W = owner.xsize();
  const Image low = drawWithPaint(
      model, view, rt, unitPaint(W, [&](int x, int y) { return (owner(x, y) + 1) & 4095; }), look);
  const Image high = drawWithPaint(
      model, view, rt, unitPaint(W, [&](int x, int y) { return (owner(x, y) + 1) >> 12; }), look);
  Vantor::Memory::Array2D<int> tiles;
  tiles.allocate(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const int l = decode(low(x, y), light(x, y)), h = decode(high(x, y), light(x, y));
      tiles(x, y) = l <= 0 || h < 0 ? -1 : (l | h << 12) - 1;
    }
  return tiles;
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
  const KdHit& h = c.hit;
  return std::min({h.baryU, h.baryV, 1.0f - h.baryU - h.baryV}) < margin;
}

// What the pixels of one view read.
struct Tally {
  int covered = 0, matched = 0, undecoded = 0;
  // Covered pixels whose surface point lies in no leaf, and those whose leaf has no
  // tile for the face the normal points to (the lookup falls back to another face).
  int noLeaf = 0, otherFaceServes = 0;
};

// Draws `model` seen from `eye` and sorts every covered pixel; prints the figures,
// headed by `name`.
Tally measure(Model& model, const CVertex& eye, const std::string& name) {
  Tally tally;
  CPaintTree& tree = *model.tree;
  const int W = tree.tileManager().resolution();
  EXPECT_LE(W, 4096);
  if (W > 4096) return tally;

  // Three draws of one view: the light, then x and y of the texel read.
  auto rt = Vantor::GPUTex::createRenderTarget2D(kSize, kSize);
  const Image light = drawWithPaint(model, eye, *rt, whitePaint(W));
  std::vector<float> depth(size_t(kSize) * kSize);
  rt->bind();
  glReadPixels(0, 0, kSize, kSize, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
  rt->unbind();
  const Image xs = drawWithPaint(model, eye, *rt, unitPaint(W, [](int x, int) { return x; }));
  const Image ys = drawWithPaint(model, eye, *rt, unitPaint(W, [](int, int y) { return y; }));

  GLdouble modelView[16], projection[16];
  const GLint viewport[4] = {0, 0, kSize, kSize};
  testsupport::loadFrameView(lookupView(eye), 1.0);
  glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);

  // The triangles as drawn, for the normal under each pixel.
  KdTree rays;
  const MeshStreams streams = meshStreams(*model.mesh, false);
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
  int covered = 0, matched = 0, silhouette = 0, undecoded = 0, noRay = 0, noLeaf = 0;
  int otherFaceServes = 0;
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
      gluUnProject(px + 0.5, py + 0.5, z, modelView, projection, viewport, &p[0], &p[1], &p[2]);
      gluUnProject(px + 0.5, py + 0.5, 0.0, modelView, projection, viewport, &near[0], &near[1],
                   &near[2]);
      gluUnProject(px + 0.5, py + 0.5, 1.0, modelView, projection, viewport, &far[0], &far[1],
                   &far[2]);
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
      // The depth's rounding puts points of a face on the cube's side up to about 1e-7
      // outside it; the lookup clamps them into the cube as the fragment program does.
      const CVertex point(p[0], p[1], p[2]);
      CVertex normal;
      if (first != nullptr) {
        normal = CVertex(first->normal[0], first->normal[1], first->normal[2]);
        if (!tilestest::cpuLookup(tree, point, normal, x, y)) {
          ++noLeaf;
          continue;
        }
        const LeafRef found = tree.root()->findLeaf(clampToCube(point));
        const LeafRef master = found.node->master(found.ijk[0], found.ijk[1], found.ijk[2]);
        if ((tree.tileManager().tileNfo(master).leaf.fid & dominantDirection(normal)) == 0)
          ++otherFaceServes;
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
      "[%s] tile map %d x %d, %d covered pixels, %d read the contract's texel "
      "(%.3f %%)\n"
      "[%s] misses: %d at silhouettes or depth steps, %d undecoded, %d without "
      "ray hit, %d outside every tile, %d a neighbour texel of the same tile, %d another "
      "face of the leaf, %d another leaf; of the last three kinds %d within 1e-4 of "
      "a cell face or a texel rounding boundary and %d within 1 %% of a triangle edge\n"
      "[%s] %d pixels in no leaf, %d (%.3f %%) served by another face than the one "
      "their normal points to\n",
      name.c_str(), W, W, covered, matched, 100.0 * matched / std::max(covered, 1), name.c_str(),
      silhouette, undecoded, noRay, outside, sameTileNear, otherFace, otherLeaf, nearTexelBoundary,
      nearEdge, name.c_str(), noLeaf, otherFaceServes,
      100.0 * otherFaceServes / std::max(covered, 1));
  tally.covered = covered;
  tally.matched = matched;
  tally.undecoded = undecoded;
  tally.noLeaf = noLeaf;
  tally.otherFaceServes = otherFaceServes;
  return tally;
}

// The contract holds at (nearly) every pixel: a pixel that reads no single texel means
// filtering or decoding went wrong.
void expectContract(const Tally& t) {
  ASSERT_GT(t.covered, 30000);
  EXPECT_GE(double(t.matched), 0.99 * t.covered);
  EXPECT_EQ(t.undecoded, 0);
  EXPECT_EQ(t.noLeaf, 0);
}

TEST_F(KnotLookup, EveryPixelShowsTheTexelOfItsSurfacePoint) {
  const Tally t = measure(*s_Knot, CVertex(0.9, 0.7, 0.95), "KnotLookup");
  expectContract(t);
  // Smooth surface: its leaves have the tiles its normals point to.
  EXPECT_LT(double(t.otherFaceServes), 0.01 * t.covered);
}

// Writes the .mesh file of the box [lo, hi] (per axis), two triangles a face, outward.
void writeBox(const std::string& path, const CVertex& lo, const CVertex& hi) {
  std::vector<float> vertices;
  std::vector<uint16_t> corners;
  for (int a = 0; a < 3; ++a) {
    const int b = (a + 1) % 3, c = (a + 2) % 3;
    for (int side = 0; side < 2; ++side) {
      const uint16_t base = uint16_t(vertices.size() / 8);
      const double uv[4][2] = {{lo[b], lo[c]}, {hi[b], lo[c]}, {hi[b], hi[c]}, {lo[b], hi[c]}};
      for (const auto& q : uv) {
        float v[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        v[a] = float(side == 0 ? hi[a] : lo[a]);
        v[b] = float(q[0]);
        v[c] = float(q[1]);
        v[3 + a] = side == 0 ? 1.0f : -1.0f;
        vertices.insert(vertices.end(), v, v + 8);
      }
      const uint16_t outward[6] = {0, 1, 2, 0, 2, 3}, inward[6] = {0, 2, 1, 0, 3, 2};
      for (uint16_t k : side == 0 ? outward : inward) corners.push_back(uint16_t(base + k));
    }
  }
  std::ofstream out(path, std::ios::binary);
  const uint32_t head[2] = {32, uint32_t(vertices.size() / 8)};
  out.write(reinterpret_cast<const char*>(head), sizeof head);
  out.write(reinterpret_cast<const char*>(vertices.data()), std::streamsize(vertices.size() * 4));
  const uint32_t triangles = uint32_t(corners.size() / 3);
  out.write(reinterpret_cast<const char*>(&triangles), 4);
  out.write(reinterpret_cast<const char*>(corners.data()), std::streamsize(corners.size() * 2));
}

TEST(CubeLookup, EveryFaceOfACubeOnTheCubesFacesHasItsTiles) {
  // A cube spanning the unit cube, and one whose bottom lies where a normalised model
  // lands it (y = -5.96e-8), each seen from above and from below.
  struct Case {
    const char* name;
    CVertex lo;
  };
  for (const Case& c :
       {Case{"spanning", CVertex(0, 0, 0)}, Case{"bottom below", CVertex(0, -5.96e-8, 0)}}) {
    const std::string path = testing::TempDir() + "quiltmap_cube.mesh";
    writeBox(path, c.lo, CVertex(1, 1, 1));
    const std::unique_ptr<Model> model = buildModel(path);
    std::remove(path.c_str());
    for (const CVertex& eye : {CVertex(0.9, 0.7, 0.95), CVertex(-0.9, -0.7, -0.95)}) {
      const std::string name =
          std::string("CubeLookup ") + c.name + (eye.y() > 0 ? ", above" : ", below");
      SCOPED_TRACE(name);
      const Tally t = measure(*model, eye, name);
      expectContract(t);
      EXPECT_EQ(t.otherFaceServes, 0);
    }
  }
}

TEST(PartsLookup, LeavesBeyondTheUvMapsByteRowsAreFoundThroughTheHighGrids) {
  // 150 small parts at depth 8 make more leaves than 256 x 256 uv texels.
  const std::string path = testing::TempDir() + "quiltmap_parts.obj";
  const std::string make =
      "python3 " QUILTMAP_SOURCE_DIR "/tools/make-parts " + path + " --parts 150 --size 0.07";
  ASSERT_EQ(std::system(make.c_str()), 0);
  const std::unique_ptr<Model> model = buildModel(path, 8);
  std::remove(path.c_str());
  CPaintTree& tree = *model->tree;
  ASSERT_GT(tree.tileManager().tiles().size(), size_t(kNarrowLeaves));
  EXPECT_TRUE(tree.encoding().wide());
  EXPECT_GT(tree.tileManager().nextV(), 255);
  for (const CVertex& eye : {CVertex(0.9, 0.7, 0.95), CVertex(-0.9, 0.8, -0.7)}) {
    const Tally t = measure(*model, eye, "PartsLookup");
    ASSERT_GT(t.covered, 30000);
    EXPECT_GE(double(t.matched), 0.97 * t.covered);
    EXPECT_EQ(t.undecoded, 0);
    EXPECT_EQ(t.noLeaf, 0);
  }
}

// Tiles seen from afar: each pixel averages texels of the tile its surface point
// reads, and of no other. The paint codes every texel's tile; a pixel that took a tap
// from another tile would show a code the plain lookup does not. A texel checker
// shows that the averaging took place.
TEST_F(KnotLookup, MinifiedTilesAreAveragedWithinTheirOwnTile) {
  CPaintTree& tree = *s_Knot->tree;
  const int W = tree.tileManager().resolution();
  const Vantor::Memory::Array2D<int> owner = tileOwners(tree);
  auto rt = Vantor::GPUTex::createRenderTarget2D(kSize, kSize);
  const Image white = whitePaint(W);
  Image checker;
  checker.allocate(W, W);
  for (int y = 0; y < W; ++y)
    for (int x = 0; x < W; ++x) {
      const uint8_t v = (x + y) % 2 == 0 ? 255 : 0;
      checker(x, y) = Tuple4b(v, v, v, 255);
    }
  for (const double distance : {1.5, 3.0, 6.0}) {
    testsupport::FrameView eye =
        lookupView(CVertex(0.9 * distance, 0.7 * distance, 0.95 * distance));
    eye.farPlane = 100.0;
    Look filtered;
    filtered.filterMinified = true;
    const Image light = drawWithPaint(*s_Knot, eye, *rt, white);
    const Image lightF = drawWithPaint(*s_Knot, eye, *rt, white, filtered);
    const Vantor::Memory::Array2D<int> plain = tilesSeen(*s_Knot, eye, *rt, owner, light);
    const Vantor::Memory::Array2D<int> seen = tilesSeen(*s_Knot, eye, *rt, owner, lightF, filtered);
    const Image checkerF = drawWithPaint(*s_Knot, eye, *rt, checker, filtered);
    int compared = 0, otherTile = 0, averaged = 0;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        if (plain(x, y) < 0) continue;  // background, or no single texel (silhouettes)
        ++compared;
        if (seen(x, y) != plain(x, y)) ++otherTile;
        const double level = double(checkerF(x, y)[0]) / std::max(1.0, double(lightF(x, y)[0]));
        if (level > 0.25 && level < 0.75) ++averaged;
      }
    }
    std::printf(
        "[MinifiedLookup] eye at %.1f x (0.9, 0.7, 0.95): %d pixels, %d read another "
        "tile, %d (%.1f %%) average a texel checker\n",
        distance, compared, otherTile, averaged, 100.0 * averaged / std::max(compared, 1));
    ASSERT_GT(compared, 1000);
    EXPECT_EQ(otherTile, 0) << distance;
    if (distance > 2.0) {
      EXPECT_GT(averaged, compared / 2) << distance;
    }
  }
}

// Each look draws through the program compiled without the parts it leaves off; its
// picture is the one the program of every part draws with those parts switched off,
// from near and from afar (where the minified filter averages), with a cursor ring.
TEST_F(KnotLookup, EveryLookDrawsWhatTheFullProgramDraws) {
  CPaintTree& tree = *s_Knot->tree;
  const int W = tree.tileManager().resolution();
  auto rt = Vantor::GPUTex::createRenderTarget2D(kSize, kSize);
  const Image paint = unitPaint(W, [](int x, int y) { return (x * 7 + y * 3) % 4096; });
  for (const double distance : {1.0, 4.0}) {
    testsupport::FrameView eye =
        lookupView(CVertex(0.9 * distance, 0.7 * distance, 0.95 * distance));
    eye.farPlane = 100.0;
    for (int parts = 0; parts < 8; ++parts) {
      Look look;
      look.linear = true;
      look.filterMinified = (parts & 1) != 0;
      look.blendFaces = (parts & 2) != 0;
      look.cursor = (parts & 4) != 0;
      look.centre[0] = look.centre[1] = look.centre[2] = 0.5;
      look.radius = 0.2;
      look.hardness = 0.5;
      const Image own = drawWithPaint(*s_Knot, eye, *rt, paint, look);
      look.fullProgram = true;
      const Image full = drawWithPaint(*s_Knot, eye, *rt, paint, look);
      int apart = 0;
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
          for (int c = 0; c < 4; ++c)
            if (std::abs(int(own(x, y)[c]) - int(full(x, y)[c])) > 1) ++apart;
      EXPECT_EQ(apart, 0) << "parts " << parts << " at distance " << distance;
    }
  }
}

// A soft dab seen where the chosen face changes: the plain lookup reads the falloff of
// two tiles at two different projected points, so neighbouring pixels across the
// change step; with the faces blended near the change, at most 2 % of those pairs
// step by more than 10 levels.
TEST(FaceBlend, BlendedFacesDoNotStepWhereTheFaceChanges) {
  for (const bool smooth : {false, true}) {
    const std::unique_ptr<Model> model =
        buildModel(QUILTMAP_SOURCE_DIR "/models/knot.mesh", 6, smooth);
    Model* const s_Knot = model.get();
    CPaintTree& tree = *s_Knot->tree;
    const int W = tree.tileManager().resolution();
    const Vantor::Memory::Array2D<int> owner = tileOwners(tree);
    const CVertex eye(0.9, 0.7, 0.95);
    // The dab: 0.15 wide, soft all through (hardness 0), at the texel point nearest the eye.
    const double toward[3] = {0.9, 0.7, 0.95};
    double centre[3] = {0.5, 0.5, 0.5}, best = -1e9;
    for (int y = 0; y < W; ++y)
      for (int x = 0; x < W; ++x) {
        const TileTexel t = tree.maps().texelAt(x, y);
        if (float(t[3]) < 0.5f) continue;
        double along = 0.0;
        for (int a = 0; a < 3; ++a) along += (double(float(t[a])) - 0.5) * toward[a];
        if (along > best) {
          best = along;
          for (int a = 0; a < 3; ++a) centre[a] = double(float(t[a]));
        }
      }
    Image dab;
    dab.allocate(W, W);
    for (int y = 0; y < W; ++y)
      for (int x = 0; x < W; ++x) {
        const TileTexel t = tree.maps().texelAt(x, y);
        double d2 = 0.0;
        for (int a = 0; a < 3; ++a)
          d2 += (double(float(t[a])) - centre[a]) * (double(float(t[a])) - centre[a]);
        const double u = std::min(1.0, std::sqrt(d2) / 0.15);
        const uint8_t v = uint8_t(std::lround(255.0 * (1.0 - u * u * (3.0 - 2.0 * u))));
        dab(x, y) = Tuple4b(v, v, v, 255);
      }
    auto rt = Vantor::GPUTex::createRenderTarget2D(kSize, kSize);
    const Image light = drawWithPaint(*s_Knot, eye, *rt, whitePaint(W));
    // The distance from the eye of each pixel's point, from the window depth.
    std::vector<float> depth(size_t(kSize) * kSize);
    rt->bind();
    glReadPixels(0, 0, kSize, kSize, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    rt->unbind();
    const testsupport::FrameView view = lookupView(eye);
    const auto distanceAt = [&](int x, int y) {
      const double d = depth[size_t(y) * kSize + size_t(x)], n = view.nearPlane, f = view.farPlane;
      return n * f / (f - d * (f - n));
    };
    // The tile (record * 8 + face) each pixel's plain lookup reads.
    const Vantor::Memory::Array2D<int> tiles = tilesSeen(*s_Knot, view, *rt, owner, light);
    Image seen[2];
    for (int blend = 0; blend < 2; ++blend) {
      Look look;
      look.linear = true;
      look.blendFaces = blend == 1;
      seen[blend] = drawWithPaint(*s_Knot, eye, *rt, dab, look);
    }
    const auto level = [&](const Image& image, int x, int y) {
      return 255.0 * image(x, y)[0] / std::max(1.0, double(light(x, y)[0]));
    };
    // Pairs on one sheet: neighbouring pixels at most `step` apart in depth (0.003: a
    // pixel's width here; 0.01 lets in surfaces seen at grazing angles, where the normal
    // turns by more than the blend's margin from one pixel to the next).
    for (const double step : {0.01, 0.003}) {
      int pairs[2] = {0, 0}, steps[2][2] = {{0, 0}, {0, 0}};  // [across a face change][blend]
      for (int y = 0; y + 1 < kSize; ++y)
        for (int x = 0; x + 1 < kSize; ++x)
          for (const auto& next : {std::pair<int, int>(x + 1, y), std::pair<int, int>(x, y + 1)}) {
            const int a = tiles(x, y), b = tiles(next.first, next.second);
            if (a < 0 || b < 0) continue;
            // Pairs inside the falloff, on two faces of one leaf or on one tile, and on one
            // sheet of the surface (not where one passes in front of another).
            const double la = level(seen[0], x, y), lb = level(seen[0], next.first, next.second);
            if (std::max(la, lb) < 3.0 || std::min(la, lb) > 252.0) continue;
            if (a / 8 != b / 8) continue;
            if (std::abs(distanceAt(x, y) - distanceAt(next.first, next.second)) > step) continue;
            const int across = a != b ? 1 : 0;
            ++pairs[across];
            for (int blend = 0; blend < 2; ++blend)
              if (std::abs(level(seen[blend], x, y) - level(seen[blend], next.first, next.second)) >
                  10.0)
                ++steps[across][blend];
          }
      const auto share = [](int n, int of) { return 100.0 * n / std::max(of, 1); };

      std::printf(
          "[FaceBlend] %s normals, depth step up to %.3f: %d neighbouring pixel pairs across a "
          "face change of a leaf in the dab's "
          "falloff: %.1f %% step by more than 10 levels plain, %.1f %% blended; %d pairs "
          "inside a tile: %.2f %% plain, %.2f %% blended\n",
          smooth ? "smooth" : "flat", step, pairs[1], share(steps[1][0], pairs[1]),
          share(steps[1][1], pairs[1]), pairs[0], share(steps[0][0], pairs[0]),
          share(steps[0][1], pairs[0]));
      ASSERT_GT(pairs[1], 200);
      if (step < 0.005) {
        EXPECT_LE(share(steps[1][1], pairs[1]), 2.0);
      }
    }
  }
}

// Forty stripes of four texels on the face of a cube, seen square on at ten zoom
// levels from one texel a pixel to eight: the stripes' mean brightness stays within
// 5 %, and at eight texels a pixel (a stripe pair a pixel) their pixels come near that
// mean (the plain lookup shows them at full contrast, as rows and moire, or as one
// stripe's colour).
TEST(StripeLookup, StripesSeenFromAfarAverageToTheirMean) {
  const std::string path = testing::TempDir() + "quiltmap_stripes.mesh";
  writeBox(path, CVertex(0, 0, 0), CVertex(1, 1, 1));
  const std::unique_ptr<Model> model = buildModel(path);
  std::remove(path.c_str());
  CPaintTree& tree = *model->tree;
  const int W = tree.tileManager().resolution();
  // Texels per unit on the +z face: the densest tile of a leaf touching z = 1.
  double density = 0.0;
  for (const auto& entry : tree.tileManager().tiles()) {
    const TileInfo& t = entry.second;
    if (((t.leaf.fid >> 4) & 1) == 0) continue;
    density = std::max(density, double(t.size - 1) * double(1 << t.leaf.depth));
  }
  ASSERT_GT(density, 0.0);
  // The stripes from x = 0.3 on, grey around them.
  const double first = 0.3, width = 4.0 / density, last = first + 40.0 * width;
  const Image white = whitePaint(W);
  Image stripes;
  stripes.allocate(W, W);
  for (int y = 0; y < W; ++y)
    for (int x = 0; x < W; ++x) {
      const double at = double(float(tree.maps().texelAt(x, y)[0]));
      const int stripe = int(std::floor((at - first) / width));
      const uint8_t v = at < first || at >= last ? 128 : (stripe % 2 == 0 ? 255 : 0);
      stripes(x, y) = Tuple4b(v, v, v, 255);
    }
  auto rt = Vantor::GPUTex::createRenderTarget2D(kSize, kSize);
  const double pixelsPerUnitAtOne = kSize / (2.0 * std::tan(22.5 * M_PI / 180.0));
  double lo[2] = {1e9, 1e9}, hi[2] = {0, 0}, sum[2] = {0, 0};
  double spread[2] = {0, 0};
  for (int level = 0; level < 10; ++level) {
    const double zoom = std::pow(8.0, level / 9.0);  // texels a pixel
    // Square on to the face z = 1, at the distance of `zoom` texels a pixel.
    const double distance = zoom * pixelsPerUnitAtOne / density;
    testsupport::FrameView view = lookupView(CVertex(0, 0, 0));
    view.eye[2] = 0.5 + distance;
    view.nearPlane = 0.01;
    view.farPlane = 100.0;
    view.cull = true;
    // The columns of the stripes, a pixel inside their ends.
    const double pixelsPerUnit = pixelsPerUnitAtOne / distance;
    const int x0 = int(std::ceil(kSize / 2 + (first - 0.5) * pixelsPerUnit)) + 1;
    const int x1 = int(std::floor(kSize / 2 + (last - 0.5) * pixelsPerUnit)) - 1;
    double mean[2];
    for (int filter = 0; filter < 2; ++filter) {
      Look look;
      look.filterMinified = filter == 1;
      const Image light = drawWithPaint(*model, view, *rt, white, look);
      const Image seen = drawWithPaint(*model, view, *rt, stripes, look);
      double total = 0.0, squares = 0.0;
      int pixels = 0;
      for (int y = 0; y < kSize; ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, kSize - 1); ++x)
          if (light(x, y)[0] > 200) {
            const double v = 255.0 * seen(x, y)[0] / light(x, y)[0];
            total += v;
            squares += v * v;
            ++pixels;
          }
      ASSERT_GT(pixels, 100) << zoom;
      mean[filter] = total / pixels;
      spread[filter] = std::sqrt(std::max(0.0, squares / pixels - mean[filter] * mean[filter]));
      lo[filter] = std::min(lo[filter], mean[filter]);
      hi[filter] = std::max(hi[filter], mean[filter]);
      sum[filter] += mean[filter];
    }
    std::printf(
        "[StripeLookup] 1:%.2f  stripes' mean brightness %.1f plain, %.1f filtered; "
        "standard deviation of their pixels %.1f plain, %.1f filtered\n",
        zoom, mean[0], mean[1], spread[0], spread[1]);
  }
  std::printf(
      "[StripeLookup] over ten zoom levels: plain %.1f to %.1f (%.1f %% of the mean), "
      "filtered %.1f to %.1f (%.1f %%)\n",
      lo[0], hi[0], 1000.0 * (hi[0] - lo[0]) / sum[0], lo[1], hi[1],
      1000.0 * (hi[1] - lo[1]) / sum[1]);
  EXPECT_LE((hi[1] - lo[1]) / (sum[1] / 10.0), 0.05);
  // Full contrast is 127.5.
  EXPECT_LT(spread[1], 32.0);
}

}  // namespace
