/*
 * Builds .3ds files in memory from nested chunks, then checks the tree that ThreeDsChunks::walk()
 * returns and the refusals of ThreeDsCheck::check(). Parts holds the contents of one small valid
 * model; a case changes a single part and file() assembles the bytes with matching chunk lengths,
 * so the changed part is what gets reported. Offsets in the expected messages follow from this
 * layout, and changing a default size moves them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "mesh/ThreeDsCheck.h"
#include "mesh/ThreeDsChunks.h"
#include "vantor/Errors/Errors.h"

namespace {

using Bytes = std::vector<unsigned char>;

void put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
// Also used for 32-bit values, written as low half then high half: {1, 0} is the 32-bit number 1.
Bytes u16s(std::initializer_list<uint32_t> values) {
  Bytes b;
  for (uint32_t v : values) put16(b, v);
  return b;
}
// Takes one byte more than the string, its terminating zero, which ends names inside chunks.
Bytes text(const std::string& s) { return Bytes(s.c_str(), s.c_str() + s.size() + 1); }
Bytes zeros(size_t n) { return Bytes(n, 0); }
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}
// A chunk: id, the length of header and body, then the body.
Bytes chunk(uint16_t id, const Bytes& body) {
  Bytes b;
  put16(b, id);
  // The stored length counts the 6 header bytes too, so an empty chunk has length 6, and smaller
  // values are refused.
  put32(b, static_cast<uint32_t>(6 + body.size()));
  return cat({b, body});
}

// The parts of one small mesh file, each replaceable by a case.
struct Parts {
  // Independent of pointData, so a case can claim more points than there are bytes.
  uint32_t points = 3;                  // count of the point array
  Bytes pointData = zeros(36);          // three points
  // One face with corners 0, 1 and 2, followed by its flag word 7.
  Bytes faces = u16s({1, 0, 1, 2, 7});  // face count and faces
  Bytes smoothing = u16s({1, 0});       // one u32 per face
  // A material name, the number of faces it covers and their indices: here one face, face 0.
  Bytes group = cat({text("mat"), u16s({1, 0})});
  Bytes texels = cat({u16s({3}), zeros(24)});
  Bytes matrix = zeros(48);
  std::string name = "obj";
  Bytes extra;      // more chunks in the triangle object
  Bytes keyframer;  // after the scene data
};

Bytes file(const Parts& p) {
  // The smoothing and material chunks sit inside the face array, after its own 10 bytes of data.
  // Their offsets therefore move when the face list grows.
  const Bytes faceArray =
      chunk(0x4120, cat({p.faces, chunk(0x4150, p.smoothing), chunk(0x4130, p.group)}));
  const Bytes mesh =
      chunk(0x4100, cat({chunk(0x4110, cat({u16s({p.points}), p.pointData})),
                         chunk(0x4140, p.texels), chunk(0x4160, p.matrix), faceArray, p.extra}));
  return chunk(0x4D4D, cat({chunk(0x0002, u16s({3, 0})),
                            chunk(0x3D3D, cat({chunk(0xAFFF, chunk(0xA000, text("mat"))),
                                               chunk(0x4000, cat({text(p.name), mesh}))})),
                            p.keyframer}));
}

// An object node with its id and its parent's.
Bytes node(uint32_t id, uint32_t parent) {
  // 28 bytes: the 6-byte header, an 8-byte id chunk and a 14-byte header chunk. That puts a second
  // node 28 bytes after the first, at 258 when the first is at 230.
  return chunk(0xB002, cat({chunk(0xB030, u16s({id})),
                            chunk(0xB010, cat({text("n"), u16s({0, 0, parent})}))}));
}

std::string checkError(const Bytes& b) {
  try {
    ThreeDsCheck::check(b.data(), b.size(), "f.3ds");
  } catch (const Vantor::Errors::Fatal& e) {
    return e.message();
  }
  return "";
}

TEST(ThreeDsChunks, WalksTheTree) {
  const Bytes b = file(Parts());
  // The chunks come back in file order, parents before their children, with parents given as
  // indices into the same list.
  const std::vector<ThreeDsChunks::Chunk> chunks = ThreeDsChunks::walk(b.data(), b.size(), "f");
  // id, parent index, own data size, end index.
  const struct {
    uint16_t id;
    size_t parent, dataSize, end;
  } expected[] = {
      {0x4D4D, ThreeDsChunks::kNone, 0, 13},
      {0x0002, 0, 4, 2},
      {0x3D3D, 0, 0, 13},
      {0xAFFF, 2, 0, 5},
      {0xA000, 3, 4, 5},
      {0x4000, 2, 4, 13},
      {0x4100, 5, 0, 13},
      {0x4110, 6, 38, 8},
      {0x4140, 6, 26, 9},
      {0x4160, 6, 48, 10},
      {0x4120, 6, 10, 13},
      {0x4150, 10, 4, 12},
      {0x4130, 10, 8, 13},
  };
  ASSERT_EQ(chunks.size(), std::size(expected));
  for (size_t i = 0; i < chunks.size(); ++i) {
    EXPECT_EQ(chunks[i].id, expected[i].id) << i;
    EXPECT_EQ(chunks[i].parent, expected[i].parent) << i;
    EXPECT_EQ(chunks[i].dataSize, expected[i].dataSize) << i;
    EXPECT_EQ(chunks[i].end, expected[i].end) << i;
    // The data pointer aims into the caller's buffer, just past the 6-byte header, so the buffer
    // must outlive the list.
    EXPECT_EQ(chunks[i].data, b.data() + chunks[i].offset + 6) << i;
  }
  EXPECT_EQ(checkError(b), "");
  // Bytes after the top chunk are not read.
  EXPECT_EQ(checkError(cat({b, zeros(3)})), "");
}

TEST(ThreeDsChunks, RefusesBadFiles) {
  const std::string in = " in file f.3ds";
  auto withLength = [](Bytes b, size_t at, uint32_t length) {
    // The length field follows the 2-byte id, hence at + 2. Only the number changes; the bytes
    // stay in place.
    for (int i = 0; i < 4; ++i) b[at + 2 + i] = static_cast<unsigned char>(length >> (8 * i));
    return b;
  };
  const Bytes good = file(Parts());
  // The main chunk's 6-byte header and the 10-byte chunk after it.
  const size_t mdata = 16;  // offset of the scene data chunk
  struct Case {
    const char* name;
    Bytes bytes;
    std::string error;
  };
  Parts tree, headerless, selfParent, cycle, repeatedId, shortNodeHeader, nanPoint, infiniteMatrix,
      longName, bigPoints, smallTexels, shortMatrix, fewSmoothing, badGroupFace, longGroup,
      unterminatedGroup, badFace, longFaces, track, camera;
  // Node 1 has parent 0xFFFF, meaning none, and nodes 2 and 3 hang from it: a valid tree that
  // shows the ancestor check accepts siblings.
  tree.keyframer = chunk(0xB000, cat({node(1, 0xFFFF), node(2, 1), node(3, 1)}));
  selfParent.keyframer = chunk(0xB000, node(1, 1));
  // Without a header chunk the parent counts as 0, which is this node's own id.
  headerless.keyframer = chunk(0xB000, chunk(0xB002, chunk(0xB030, u16s({0}))));
  cycle.keyframer = chunk(0xB000, cat({node(1, 2), node(2, 1)}));
  repeatedId.keyframer = chunk(0xB000, cat({node(1, 0xFFFF), node(1, 0xFFFF)}));
  shortNodeHeader.keyframer =
      chunk(0xB000, chunk(0xB002, chunk(0xB010, cat({text("n"), u16s({0})}))));
  // The little-endian bytes of 0x7FC00000, a quiet NaN, placed at byte 16: y of point 1. The next
  // line writes negative infinity over the last of the matrix's 12 floats.
  for (int i = 0; i < 4; ++i) nanPoint.pointData[16 + i] = "\x00\x00\xC0\x7F"[i];
  for (int i = 0; i < 4; ++i) infiniteMatrix.matrix[44 + i] = "\x00\x00\x80\xFF"[i];
  // One character above the limit of 63.
  longName.name = std::string(64, 'n');
  bigPoints.points = 4;
  smallTexels.texels = cat({u16s({4}), zeros(24)});
  shortMatrix.matrix = zeros(44);
  // Two faces need 8 bytes of smoothing groups and get 4. The material covers no face, so it adds
  // no error of its own.
  fewSmoothing.faces = u16s({2, 0, 1, 2, 7, 0, 2, 1, 7});
  fewSmoothing.smoothing = zeros(4);
  fewSmoothing.group = cat({text("mat"), u16s({0})});
  badGroupFace.group = cat({text("mat"), u16s({2, 0, 1})});
  // Three indices would need 4 + 2 + 6 = 12 bytes, and the chunk has 10.
  longGroup.group = cat({text("mat"), u16s({3, 0, 0})});
  unterminatedGroup.group = Bytes{'m', 'a', 't'};
  badFace.faces = u16s({1, 0, 3, 2, 7});
  longFaces.faces = u16s({5, 0, 1, 2, 7});
  // Ten bytes, then a 32-bit key count of 2, then 6 bytes, too few for two keys.
  track.extra = chunk(0xB020, cat({zeros(10), u16s({2, 0}), zeros(6)}));
  camera.extra = chunk(0x4700, zeros(20));
  // Parent chunk 0xAFFF ends at 38. A length of 11 for its child at 28 reaches 39, one byte past
  // it. Stretching the parent to 19 leaves 3 bytes after that child, too few for another header.
  const Case cases[] = {
      {"not a .3ds file", text("no 3ds"),
       "[Mesh::load3DS] Cannot open file f.3ds (not a 3ds file: no main chunk)"},
      {"empty", Bytes(), "[Mesh::load3DS] Cannot open file f.3ds (the file is empty)"},
      {"cut", Bytes(good.begin(), good.end() - 1),
       "[Mesh::load3DS] chunk 0x4D4D at offset 0 runs past the end of the file" + in},
      {"length 0", withLength(good, mdata, 0),
       "[Mesh::load3DS] chunk 0x3D3D at offset 16 has length 0, below its 6-byte header" + in},
      {"length 5", withLength(good, mdata, 5),
       "[Mesh::load3DS] chunk 0x3D3D at offset 16 has length 5, below its 6-byte header" + in},
      {"past the parent", withLength(good, 28, 11),
       "[Mesh::load3DS] chunk 0xA000 at offset 28 runs past its parent" + in},
      {"header past the parent", withLength(good, 22, 19),
       "[Mesh::load3DS] chunk header at offset 38 runs past its parent 0xAFFF" + in},
      {"name too long", file(longName),
       "[Mesh::load3DS] chunk 0x4000 at offset 38 holds a name of 64 characters (at most 63)" + in},
      {"node tree", file(tree), ""},
      {"node its own parent", file(selfParent),
       "[Mesh::load3DS] chunk 0xB002 at offset 230 makes node 1 its own ancestor" + in},
      {"node without header, parent 0 of its own id 0", file(headerless),
       "[Mesh::load3DS] chunk 0xB002 at offset 230 makes node 0 its own ancestor" + in},
      {"node cycle", file(cycle),
       "[Mesh::load3DS] chunk 0xB002 at offset 230 makes node 1 its own ancestor" + in},
      {"node id repeated", file(repeatedId),
       "[Mesh::load3DS] chunk 0xB002 at offset 258 repeats node id 1" + in},
      {"node header cut", file(shortNodeHeader),
       "[Mesh::load3DS] chunk 0xB010 at offset 236 is too short for its node header" + in},
      {"point not a number", file(nanPoint),
       "[Mesh::load3DS] chunk 0x4110 at offset 54 holds NaN, not a finite number," + in},
      {"matrix value infinite", file(infiniteMatrix),
       "[Mesh::load3DS] chunk 0x4160 at offset 130 holds infinity, not a finite number," + in},
      {"points past the chunk", file(bigPoints),
       "[Mesh::load3DS] chunk 0x4110 at offset 54 holds 4 points in 38 bytes" + in},
      {"texels past the chunk", file(smallTexels),
       "[Mesh::load3DS] chunk 0x4140 at offset 98 holds 4 texels in 26 bytes" + in},
      {"short matrix", file(shortMatrix),
       "[Mesh::load3DS] chunk 0x4160 at offset 130 holds a matrix in 44 bytes" + in},
      {"smoothing groups past the chunk", file(fewSmoothing),
       "[Mesh::load3DS] chunk 0x4150 at offset 208 holds 2 smoothing groups in 4 bytes" + in},
      {"material face past the faces", file(badGroupFace),
       "[Mesh::load3DS] chunk 0x4130 at offset 210 gives face 1 of 1 a material" + in},
      {"material faces past the chunk", file(longGroup),
       "[Mesh::load3DS] chunk 0x4130 at offset 210 holds 3 material faces in 10 bytes" + in},
      {"material name not terminated", file(unterminatedGroup),
       "[Mesh::load3DS] chunk 0x4130 at offset 210 holds a name not terminated inside it" + in},
      {"face past the points", file(badFace),
       "[Mesh::load3DS] face 0 of mesh 'obj' references point 3 of 3" + in},
      {"faces past the chunk", file(longFaces),
       "[Mesh::load3DS] chunk 0x4120 at offset 184 holds 5 faces in 34 bytes" + in},
      {"track keys past the chunk", file(track),
       "[Mesh::load3DS] chunk 0xB020 at offset 224 holds 2 keys in 20 bytes" + in},
      {"camera data cut", file(camera),
       "[Mesh::load3DS] chunk 0x4700 at offset 224 is shorter than its 32 bytes of data" + in},
  };
  for (const Case& c : cases) EXPECT_EQ(checkError(c.bytes), c.error) << c.name;
}

}  // namespace
