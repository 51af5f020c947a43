#pragma once
// The edges of the octree's leaf cells as line segments for the tree view.

#include <functional>
#include <vector>

#include "octree/CPaintNode.h"

// The twelve edges of every leaf cell of `root`, leaves in the order of collectLeaves
// and each box's edges in the order of CBox::draw: two vertices of three floats per
// edge (glVertex3d makes floats of the same doubles), so that drawing them as GL_LINES
// gives the picture of drawing every box.
std::vector<float> cellEdgeVertices(CPaintNode& root);

// Runs `draw` in the state of the tree view's cell lines: lighting and texturing off,
// smooth blended lines one pixel wide, linear fog from 1.1 to 10.5, grey 128/255.
// Afterwards fog and blending are off; line smoothing stays on.
void drawInCellState(const std::function<void()>& draw);
