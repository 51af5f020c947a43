#pragma once
// The commands on the selected leaf cell: the report (key ?) and the refinement
// (keys [ and ]). Both do nothing without a selection; all output goes to standard
// error.
#include "app/Globals.h"

class CPaintTree;
class IntersectionCube;

// Coverage of the cell's samples in `cube`, its number of faces, its leaf reference
// and, when `tree` is not null and knows the leaf, its tile size and origin. Failures
// after the face count end the report silently.
void reportSelection(const Selection& selection, const IntersectionCube& cube, CPaintTree* tree);

// Announces the refinement of the selected leaf and re-encodes `tree` (not null). A
// Vantor::Errors::Fatal of the encoding is printed with "[Refinement] *** cannot
// refine ***" and the program goes on.
void refineSelection(const Selection& selection, CPaintTree& tree);
