/*
 * Gives the overlays their 2D coordinate frames and builds the quads drawn in them, and also
 * builds textured quads for the faces of a box. A begin call pushes the attributes and both
 * matrices and the matching end call pops them, so drawing belongs between the two. The face quads
 * go to a float array instead of GL, so they need no frame.
 */
#include "app/view/OverlayGeometry.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "app/Globals.h"
#include "octree/CBox.h"

namespace {

// Saves the enable state and both matrices; identity modelview, and the projection
// gluOrtho2D(0, right, bottom, 0).
void beginFrame2D(double right, double bottom) {
  // This covers the enable flags alone: a colour, line width or polygon mode changed inside the
  // frame outlives it.
  glPushAttrib(GL_ENABLE_BIT);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(0.0, right, bottom, 0.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

}  // namespace

// For a 1000 x 500 window y ends at 0.5, so one unit is 1000 pixels on both axes and shapes keep
// their proportions.
void beginMapFrame() { beginFrame2D(1.0, double(g_ScreenHeight) / double(g_ScreenWidth)); }

void beginScreenFrame() { beginFrame2D(double(g_ScreenWidth) / double(g_ScreenHeight), 1.0); }

void endMapFrame() {
  // The matrix mode is not among the saved state, so each stack is selected before its pop.
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

void endScreenFrame() { endMapFrame(); }

void drawMapQuad(double f) {
  glBegin(GL_QUADS);
  glTexCoord2d(0, 0);
  glVertex2d(0, 0);
  glTexCoord2d(0, f);
  glVertex2d(0, f);
  glTexCoord2d(1, f);
  glVertex2d(1, f);
  glTexCoord2d(1, 0);
  glVertex2d(1, 0);
  glEnd();
}

namespace {

// Corners (a, b, c) of box.corner for each face, in the order of the texture
// coordinates (0, 0), (1, 0), (1, 1), (0, 1).
constexpr int kCorners[6][4][3] = {{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},   // +X
                                   {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}},   // -X
                                   {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}},   // +Y
                                   {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},   // -Y
                                   {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},   // +Z
                                   {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};  // -Z
// Goes with the corner order of kCorners; changing one without the other turns or mirrors the tile
// on the face.
constexpr double kTexCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

}  // namespace

void appendFaceQuad(const CBox& box, int face, const double texOrigin[2], const double texSize[2],
                    std::vector<float>& out) {
  // For face 0, s follows y and t follows z: with texOrigin (0.25, 0) and texSize (0.125, 0.125),
  // the second vertex is corner (1, 1, 0) with s = 0.375 and t = 0.
  for (int v = 0; v < 4; ++v) {
    const int* c = kCorners[face][v];
    const CVertex p = box.corner(c[0], c[1], c[2]);
    for (int a = 0; a < 3; ++a) out.push_back(float(p[a]));
    for (int a = 0; a < 2; ++a) out.push_back(float(texOrigin[a] + kTexCoords[v][a] * texSize[a]));
  }
}
