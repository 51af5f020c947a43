#pragma once
// Reference to one leaf cell of the surface octree: the holding node and the slot.
#include <cstdint>

class CPaintNode;

struct LeafRef {
  int32_t fid = 0;    // the leaf's face set, in the low 8 bits
  int32_t depth = 0;  // depth of the leaf cell: the holding node's depth + 1
  int32_t ijk[3] = {0, 0, 0};
  CPaintNode* node = nullptr;

  // Two references name the same leaf when node and slot agree.
  bool sameLeaf(const LeafRef& o) const {
    return node == o.node && ijk[0] == o.ijk[0] && ijk[1] == o.ijk[1] && ijk[2] == o.ijk[2];
  }

  // Global cell coordinate along `axis` at the leaf's depth: 2 I + i.
  int32_t cell(int axis) const;

  // Order of keys: depth, then the global cell coordinates x, y, z, all ascending;
  // fid and node take no part.
  bool operator<(const LeafRef& o) const;
};
