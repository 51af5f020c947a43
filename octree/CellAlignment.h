#pragma once
// How two leaf cells stand to each other along a single surface direction f (one of the
// bits 1 = +X ... 32 = -Z), as the leaf passes see it.
#include <cstdint>

#include "octree/CBox.h"
#include "octree/LeafRef.h"

// The axis a single direction looks along; -1 for any other face set.
int axisOf(uint8_t f);

// On both axes other than f's, each box's centre lies within the other's extent (closed,
// 1e-6 tolerance). False for a face set that is not a single direction.
bool aligned(uint8_t f, const CBox& a, const CBox& c);

// aligned, and c's centre strictly ahead of a's along f (no tolerance).
bool inFront(uint8_t f, const CBox& a, const CBox& c);

// The same for two leaf cells (depth and integer coordinates of LeafRef), by integer
// comparison: on the dyadic grid of depth 15 and less the 1e-6 tolerance of the box
// forms, far below a grid step, changes nothing, so both forms agree.
bool aligned(uint8_t f, const LeafRef& a, const LeafRef& c);
bool inFront(uint8_t f, const LeafRef& a, const LeafRef& c);
