#pragma once
// Small but complete .3ds scenes written with lib3ds's own writer, as modelling tools
// leave them: several meshes with texture coordinates, materials on groups of faces,
// smoothing groups, mesh matrices, a camera, a light and keyframer nodes.

#include <string>
#include <vector>

struct ThreeDsFixture {
  std::string path;
  int points, triangles;  // totals the loader reports
};

// Writes the fixtures into the folder `dir` (ending in '/', must exist) and returns
// them; fails the current test when lib3ds cannot write them.
std::vector<ThreeDsFixture> writeThreeDsFixtures(const std::string& dir);
