#pragma once
// The process-wide objects made by start-up and kept until the process ends.
#include "mesh/Mesh.h"
#include "octree/IntersectionCube.h"
#include "painttree/CPaintTree.h"

extern Mesh* g_Mesh;
extern IntersectionCube* g_Cube;
extern CPaintTree* g_PaintTree;
