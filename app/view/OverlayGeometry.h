#pragma once
// The 2D frames and quads of the overlays and the tree view.
#include <vector>

class CBox;

// Saves the enable state and both matrices, then sets the map frame: identity
// projection and modelview, gluOrtho2D(0, 1, H/W, 0) on the projection for the
// g_ScreenWidth x g_ScreenHeight window (x from 0 to 1 across the width, y from 0 at
// the top). Leaves the modelview matrix current. Pair with endMapFrame.
void beginMapFrame();

// Restores the matrices and the enable state that beginMapFrame saved; leaves the
// modelview matrix current.
void endMapFrame();

// As beginMapFrame, with the screen frame gluOrtho2D(0, W/H, 1, 0): x from 0 to W/H
// across the width, y from 0 at the top to 1 at the bottom. Pair with endScreenFrame.
void beginScreenFrame();
void endScreenFrame();

// One GL_QUADS quad (0, 0), (0, f), (1, f), (1, 0) whose texture coordinates equal its
// vertices.
void drawMapQuad(double f);

// The face of `box` in direction bit `face` (0 +X, 1 -X, 2 +Y, 3 -Y, 4 +Z, 5 -Z) as one
// GL_QUADS quad of four vertices of five floats (x, y, z, s, t) appended to `out`: its
// texture coordinates run from texOrigin over texSize along the first and second tile
// axes of that face, (0, 0), (1, 0), (1, 1), (0, 1) in units of texSize.
void appendFaceQuad(const CBox& box, int face, const double texOrigin[2], const double texSize[2],
                    std::vector<float>& out);
