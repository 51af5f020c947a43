#pragma once
// The application's render handler: one frame of the window.

struct Application;

// Serves the pending pick (brush centre, selection, stop of the view drag on a hit),
// the painting pass (dabs along the mouse path since the last frame), the end of the
// stroke and the eyedropper of app.stroke, then draws the tree view when g_ShowTree is
// on, otherwise the normal view with the tile-map overlay when g_ShowTileMap is on and
// the on-screen text, and last the capture of the drawn frame (a requested shot, the
// movie frame). Needs g_Mesh, g_Cube, g_PaintTree and the window's GL context; fatal
// errors propagate.
void drawFrame(Application& app);
