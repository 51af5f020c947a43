#pragma once
// Files of the mesh tests: a fresh folder per test, whole-file reads and writes.

#include <string>
#include <vector>

// testing::TempDir() + "quiltmap_mesh_<test name>/", made if absent.
std::string fixtureDir();

// Writes `bytes` as the whole file `path` (fails the test when it cannot).
void writeFile(const std::string& path, const std::vector<unsigned char>& bytes);

// The whole file `path`; empty when it cannot be read.
std::vector<unsigned char> readFile(const std::string& path);
