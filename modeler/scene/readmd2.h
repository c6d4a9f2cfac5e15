// MD2 import: the first animation frame of a Quake 2 model as a mesh, its
// triangles as faces, and its first skin (a PCX image) as the single texture
// with the model's texture coordinates on the faces.
//
// Little-endian header: "IDP2", version 8, skin width and height, frame
// size, counts of skins, vertices, texture coordinates, triangles, GL
// commands and frames, offsets of skins (64-byte names), texture coordinates
// (s, t int16), triangles (3 vertex and 3 texture-coordinate uint16), frames
// (scale and translate floats, 16-byte name, 4 bytes per vertex) and GL
// commands, and the end offset.
#pragma once

#include "obj3d.h"

// Reads an MD2 file into a new mesh (free with obj3dFree; its texture pyramid
// with meshFreePyramids unless a scene takes it), or NULL when it cannot be
// opened, is not "IDP2" version 8, or its counts, offsets or indices lie
// outside the file or its tables.  The skin is looked for beside the model
// (its name as written, then by base name: xchResolveModelFile), then as the
// model's own path with ".pcx"; without one the faces are flat.  progress is
// accepted and not called.
obj3dDef *md2Load(const char *path, obj3dProgressFn progress);
// The same over the file's bytes; modelPath names the model for its skin
// (NULL: no skin is looked for).
obj3dDef *md2ReadMem(const void *data, int64_t size, const char *modelPath);
