#pragma once
// The normal view: the mesh through the octree lookup, showing the paint.

#include "app/view/PickPass.h"
#include "gputree/SurfaceLook.h"

// Clears the window and draws g_Mesh lit through the programs of g_PaintTree's GPU
// octree texture under the view matrix, as `look` asks (the program's parameters are
// put back to a plain lookup after), keeping the view of the mesh's drawing in
// `drawnView` when given (the next frame's hover and picks read the depth it leaves);
// with g_Wireframe on, the black edges of the triangles come with the surface (the
// mesh drawn with its corners apart). Then the brush sphere at g_BrushCenter (with the
// sphere of look.hardness) when `pickHit` (this frame's pick reached the surface),
// which writes no depth.
// Needs g_Mesh, g_PaintTree and the GL context.
void drawNormalView(bool pickHit, const SurfaceLook& look = SurfaceLook(),
                    SurfacePicker* drawnView = nullptr);

// The current paint map in the top-left corner, 0.4 of the window wide, down to the
// last row of the tile layout. Fatal errors before the layout exists.
void drawTileMapOverlay();
