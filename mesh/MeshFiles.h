#pragma once
// Mesh files by their name and their readers in this process: what the program uses to
// choose a reader, and what the reader program runs.

#include <string>

#include "mesh/MeshRecords.h"
#include "mesh/ReaderProtocol.h"
#include "vantor/Memory/Array.h"

// The text after the last '.' of the file name (not of a folder), in lower case; ""
// when the name has no '.'.
std::string lowerCaseExtension(const std::string& path);

// The reader of `path` by its extension in any case: "3ds", "mesh", or one that the
// Open Asset Import Library reads. False for any other name.
bool meshFileFormat(const std::string& path, MeshFileFormat& format);

// Reads `path` with the reader of `format` into the two empty arrays, in this process
// (MeshFormat_3ds, MeshFormat_mesh, MeshFormat_assimp), with their Fatal errors; a
// .mesh file that cannot be opened is "[Mesh::loadMesh] Cannot load <path>".
void readMeshFile(MeshFileFormat format, const char* path,
                  Vantor::Memory::Array<MeshVertex>& vertices,
                  Vantor::Memory::Array<MeshTriangle>& triangles, MeshMaterials& materials);
