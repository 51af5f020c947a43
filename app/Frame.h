#pragma once

// Draws one frame of the window: the view, then the mesh.
void drawFrame();
