/*
 * Turns a mesh file into vertex and triangle arrays, tests and scales the positions, and hands the
 * result on in two shapes. The constructor picks a format from the file name, lets the reader fill
 * the arrays, then runs checkPositions and normalise; models in .mesh format keep their stored
 * coordinates. Later uploadBuffers feeds a MeshBuffers object for drawing, while polygonList
 * builds a list of polygons. Both take the same choice between vertex normals and one face normal
 * per triangle.
 */
#include "mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mesh/MeshFiles.h"
#include "mesh/MeshStreams.h"
#include "vantor/Errors/Errors.h"
#include "vantor/Errors/LibraryErrors.h"
#include "vantor/System/Progress.h"

Mesh::Mesh(const std::string& path, const MeshReader& reader) {
  std::fprintf(stderr, "Loading mesh %s ... ", path.c_str());
  // The reader is chosen by the extension of the file name, in any case, and runs in
  // a process of its own.
  MeshFileFormat format;
  if (!meshFileFormat(path, format)) {
    Vantor::Errors::fatal("[Mesh::Mesh] unknow mesh format (%s)", path.c_str());
  }
  reader.read(format, path, m_Vertices, m_Triangles, m_Materials);
  // Must come before normalise: a NaN fails both comparisons of the bounding box and would slip
  // through it, and an infinite coordinate would spoil the scale for every other point.
  checkPositions(path, format != MeshFileFormat::Mesh);
  normalise(format != MeshFileFormat::Mesh);
  std::fprintf(stderr, "done.\n");
}

void Mesh::checkPositions(const std::string& path, bool scaledToCube) const {
  // Every coordinate a number.
  const int32_t n = m_Vertices.size();
  for (int32_t i = 0; i < n; ++i) {
    const float* p = m_Vertices[i].position;
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
      Vantor::Errors::fatal("[Mesh::Mesh] %s: point %d is not finite (%g, %g, %g)", path.c_str(),
                            int(i), double(p[0]), double(p[1]), double(p[2]));
    }
  }
  // Below 100 points, "more than 99%" means all of them, so no point could count as far away.
  if (!scaledToCube || n < 100) return;

  // A few far points: more than 99% of the vertices within 1/1000 of the box along an
  // axis leave nothing of the model once the box is scaled into the cube.
  const size_t most = size_t(n) - size_t(n) / 100 + (n % 100 == 0 ? 1 : 0);
  std::vector<float> values(static_cast<size_t>(n));
  for (int a = 0; a < 3; ++a) {
    for (int32_t i = 0; i < n; ++i) values[size_t(i)] = m_Vertices[i].position[a];
    std::sort(values.begin(), values.end());
    const double extent = double(values.back()) - double(values.front());
    size_t best = 0;
    // Slides a window of `most` neighbours over the sorted values to find the tightest group.
    // `most` is the smallest count above 99%: 248 of 250 points, 991 of 1000. With 250 points, i
    // runs from 0 to 2.
    for (size_t i = 0; i + most <= values.size(); ++i) {
      if (values[i + most - 1] - values[i] < values[best + most - 1] - values[best]) best = i;
    }
    const double low = values[best], high = values[best + most - 1];
    // A flat axis has extent 0 and is passed over, as there is no size to compare the group with.
    if (!(extent > 0) || high - low >= extent / 1000) continue;
    // The vertex farthest from where the others are.
    int32_t far = 0;
    double gap = -1;
    for (int32_t i = 0; i < n; ++i) {
      const double v = m_Vertices[i].position[a];
      const double d = v < low ? low - v : v - high;
      if (d > gap) {
        gap = d;
        far = i;
      }
    }
    const float* p = m_Vertices[far].position;
    Vantor::Errors::fatal(
        "[Mesh::Mesh] %s: point %d at (%g, %g, %g) lies %g from the others along %c, where 99%% "
        "of the points are within %g: scaled into the cube, the model would have nothing "
        "left to paint",
        path.c_str(), int(far), double(p[0]), double(p[1]), double(p[2]), gap, "xyz"[a],
        high - low);
  }
}

void Mesh::normalise(bool scaleToCube) {
  // Bounding box.
  float lo[3] = {1e20f, 1e20f, 1e20f}, hi[3] = {-1e20f, -1e20f, -1e20f};
  for (int32_t i = 0; i < m_Vertices.size(); ++i) {
    const float* p = m_Vertices[i].position;
    for (int a = 0; a < 3; ++a) {
      if (p[a] < lo[a]) lo[a] = p[a];
      if (p[a] > hi[a]) hi[a] = p[a];
    }
  }
  if (scaleToCube && m_Vertices.size() > 0) {
    // Scale by the largest extent, then centre the box on (0.5, 0.5, 0.5).
    float s = hi[0] - lo[0];
    for (int a = 1; a < 3; ++a) {
      if (hi[a] - lo[a] > s) s = hi[a] - lo[a];
    }
    // A box without extent, such as a single point, has nothing to divide by and keeps scale 1.
    const float inv = s > 0.0f ? 1.0f / s : 1.0f;
    float shift[3];
    // Centres the shorter sides. With x from 2 to 6 and y from 0 to 2, inv is 0.25; the shift is 0
    // for x and 0.5 - 1 * 0.25 = 0.25 for y, which ends between 0.25 and 0.75.
    for (int a = 0; a < 3; ++a) shift[a] = 0.5f - ((hi[a] + lo[a]) / 2.0f - lo[a]) * inv;
    for (int32_t i = 0; i < m_Vertices.size(); ++i) {
      float* p = m_Vertices[i].position;
      for (int a = 0; a < 3; ++a) p[a] = (p[a] - lo[a]) * inv;
      for (int a = 0; a < 3; ++a) p[a] += shift[a];
    }
    // The way back: p = (q - shift) / inv + lo.
    m_ModelScale = 1.0 / double(inv);
    // In that example the scale is 4 and the y offset 0 - 0.25 / 0.25 = -1, so y = 0.25 goes back
    // to 0.25 * 4 - 1 = 0.
    for (int a = 0; a < 3; ++a) m_ModelOffset[a] = double(lo[a]) - double(shift[a]) / double(inv);
  }
  for (float& c : m_Centre) c = 0.5f;
}

void Mesh::uploadBuffers(bool smoothNormals) {
  const MeshStreams streams = meshStreams(*this, smoothNormals);
  m_Buffers = Vantor::Memory::Pointer<MeshBuffers>(new MeshBuffers());
  for (int32_t v = 0; v < streams.vertexCount(); ++v) {
    const float* n = &streams.normals[3 * size_t(v)];
    const float* p = &streams.positions[3 * size_t(v)];
    const float* t = &streams.texCoords[3 * size_t(v)];
    m_Buffers->setNormal(n[0], n[1], n[2]);
    m_Buffers->setPosition(p[0], p[1], p[2]);
    m_Buffers->setTexCoord(t[0], t[1], t[2]);
    m_Buffers->addVertex();
    // A window that follows the loading hears of every 65536 vertices.
    if (v % 65536 == 0) Vantor::System::Progress::tick();
  }
  for (uint32_t index : streams.indices) m_Buffers->addIndex(index);
  m_Buffers->upload();
}

// The cross product is as long as twice the triangle's area, so corners on one line give a zero
// vector, and swapping two corners turns the normal round.
CVertex faceNormal(const CVertex& p0, const CVertex& p1, const CVertex& p2) {
  CVertex face = (p1 - p0).cross(p2 - p0);
  // A zero-area triangle keeps its unnormalised face normal.
  try {
    face.unit();
  } catch (const CBrindleException&) {
  }
  return face;
}

std::vector<CPolygon> Mesh::polygonList(bool smoothNormals) const {
  std::vector<CPolygon> list(static_cast<size_t>(m_Triangles.size()));
  for (int32_t t = 0; t < m_Triangles.size(); ++t) {
    CVertex p[3], n[3];
    for (int c = 0; c < 3; ++c) {
      const MeshVertex& v = m_Vertices[static_cast<int32_t>(m_Triangles[t].v[c])];
      p[c].set(v.position[0], v.position[1], v.position[2]);
      n[c].set(v.normal[0], v.normal[1], v.normal[2]);
    }
    if (!smoothNormals) {
      const CVertex face = faceNormal(p[0], p[1], p[2]);
      for (CVertex& c : n) c = face;
    }
    for (int c = 0; c < 3; ++c) list[static_cast<size_t>(t)].addVertex(p[c], n[c]);
  }
  return list;
}
