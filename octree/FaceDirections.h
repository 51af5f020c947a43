#pragma once
// The six surface directions as bits: 1 = +X, 2 = -X, 4 = +Y, 8 = -Y, 16 = +Z,
// 32 = -Z (face index 0 to 5 in that order). A face set (fid) is their OR.
#include <cstdint>

#include "octree/CVertex.h"

// The bit of the dominant direction of `n`: X when |x| beats |y| and |z| strictly,
// else Y when |y| beats |z| strictly, else Z; + when that component is > 0. Ties go
// to the later axis; the zero vector gives -Z.
uint8_t dominantDirection(const CVertex& n);

// Face index 0..5 of a single direction bit; any other value is a hard assertion.
int faceIndex(uint8_t bit);

// Number of directions in a face set.
int numFaces(uint8_t fid);
