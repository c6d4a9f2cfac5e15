// 3DS and DirectX .x export.  Both cut every mesh at its texture seams
// (uvsplit.h), make it convex and triangulate it, since the formats keep
// triangles and one texture position per vertex, and write the textures of
// textured materials as BMP files beside the exported file.
#pragma once

#include <string>
#include <vector>

#include "list.h"
#include "obj3d.h"

// Writes the meshes (list of obj3dDef) with their names (parallel list of
// strings; "object" where it runs out), the lights (sceneLightDef) and
// cameras (cameraDef) as a 3DS file with a keyframer section placing every
// object at frame 0; textures as "tx3ds%03d.bmp" beside it.  1 when written,
// or when all three lists are empty (no file is made); 0 when the file
// cannot be written, or when a piece holds more than 65,535 vertices or
// faces, which the format's 16-bit counts cannot hold (reported through
// xchUi under "3ds export"; nothing is written).  The meshes are not changed.
int export3dsFile(const char *path, listDef *meshes, listDef *names, listDef *lights, listDef *cameras);

// Writes the meshes and their materials as a DirectX .x text file (format
// 0302, 32-bit floats); textures as "tx_X_<entry>.bmp" beside it.  1 when
// written or when the mesh list is empty (no file); 0 when the file cannot
// be written.  Names are made .x identifiers (xNameSanitize) and unique
// (xchUniqueNames).
int exportXFile(const char *path, listDef *meshes, listDef *names);

// The 3DS names: equal in their first 10 characters get numbered 01, 02 ...
// (first 8 characters and two digits); others are cut to 10 characters.
void export3dsUniqueNames(std::vector<std::string> *names);
// A .x identifier: blanks and every character other than letters, digits,
// '_' and '-' become '_', a leading digit gets '_' in front; "object" for an
// empty name.
std::string xNameSanitize(const char *name);
