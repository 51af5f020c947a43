#pragma once
// The tree view: the mesh with the octree's leaf cells in fogged grey, the selected
// cell (magenta when it folds over for its face set, thick yellow otherwise) with its
// tiles and samples, optionally the tiles of every leaf, and the tile-map overlay with
// the selected leaf's tile block outlined.

// Draws the whole view for the g_ScreenWidth x g_ScreenHeight window. Steps that need
// a leaf's tile record are skipped for leaves without one (and before the layout).
// Needs g_Mesh, g_Cube, g_PaintTree and the GL context.
void drawTreeView();
