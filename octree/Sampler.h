#pragma once
// How the intersection cube finds the crossings of its ray grids with a triangle mesh:
// by rasterising each triangle onto the grids (the default), or by casting every ray
// through the kd-tree.
enum class Sampler { Lattice, KdTree };
