#pragma once
// The process-wide objects made by start-up and kept until the process ends.
#include "mesh/Mesh.h"
#include "octree/CPaintTree.h"
#include "octree/IntersectionCube.h"

extern Mesh* g_Mesh;
extern IntersectionCube* g_Cube;
extern CPaintTree* g_PaintTree;
